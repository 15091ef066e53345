// The tour of the window: seeds workspaces on a back end, opens every page and dialog in its main
// states at 1280, 900 and 536 pixels wide (800 tall) and writes a picture of each, named by page,
// state and width, with what the window rules find wrong in it.
//
//   ulmora_tour --url URL --key KEY --out DIR [--only REGEX] [--stay] [--shift-days N]
//
// --shift-days runs the program's clock N days after the wall clock (before it when negative), to
// see the pages of a machine whose day is not the back end's business day.
// --stay leaves the window in the last state until it is closed, for a look with an accessibility
// tool (Accerciser, or AT-SPI from a script; run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1).
//
// URL and KEY name a back end that confirms sign-ups at once (scripts/backend start --auto-confirm);
// new users with workspaces of their own are made on every run.

#include "app/ulmora_app.h"
#include "backend_gate.h"
#include "core/widgets/spinner.h"
#include "platform/clock/clock.h"
#include "platform/supabase/supabase_client_options.h"
#include "platform/ui/route.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "tour_catalogue.h"
#include "tour_stage.h"
#include "window_rules.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>

#include <exception>
#include <optional>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pictures of every page and dialog of Ulmora."));
    parser.addHelpOption();
    const QCommandLineOption urlOption(QStringLiteral("url"), QStringLiteral("The back end's address."),
                                       QStringLiteral("URL"));
    const QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("Its publishable key."),
                                       QStringLiteral("KEY"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Where the pictures go."),
                                       QStringLiteral("DIR"), QStringLiteral("tour-shots"));
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("Only the states whose name matches."),
                                        QStringLiteral("REGEX"));
    const QCommandLineOption stayOption(QStringLiteral("stay"),
                                        QStringLiteral("Leave the window open in the last state."));
    const QCommandLineOption shiftOption(QStringLiteral("shift-days"),
                                         QStringLiteral("Run the program's clock this many days off the wall clock."),
                                         QStringLiteral("N"), QStringLiteral("0"));
    parser.addOptions({urlOption, keyOption, outOption, onlyOption, stayOption, shiftOption});
    parser.process(app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(urlOption) || !parser.isSet(keyOption)) {
        err << "ulmora_tour needs --url and --key of a back end.\n";
        return 2;
    }
    const QDir folder(parser.value(outOption));
    if (!QDir().mkpath(folder.path())) {
        err << "Cannot make " << folder.path() << "\n";
        return 2;
    }
    const QRegularExpression only(parser.value(onlyOption));
    bool shiftRead = false;
    const int shiftDays = parser.value(shiftOption).toInt(&shiftRead);
    if (!shiftRead) {
        err << "--shift-days needs a whole number of days.\n";
        return 2;
    }
    std::optional<ClockOverride> clock;
    if (shiftDays != 0)
        clock.emplace(ClockOverride::shiftedByDays(shiftDays));

    // Pictures that do not depend on when they were taken.
    Spinner::setAnimationsEnabled(false);
    int faults = 0;
    try {
        BackendGate gate(QUrl(parser.value(urlOption)));
        QTemporaryDir storage;
        SupabaseClientOptions options;
        options.url = gate.url();
        options.publishableKey = parser.value(keyOption);
        options.sessionStorageKey = QStringLiteral("ulmora-tour-%1").arg(QCoreApplication::applicationPid());
        options.preferencesFile = storage.filePath(QStringLiteral("preferences.ini"));
        options.credentialStoreTimeout = std::chrono::milliseconds(500);
        awaitTask(SupabaseInitializer::ensureInitialized(options));

        out << "Seeding the tour's workspaces…\n";
        out.flush();
        TourStage stage(seedTourWorkspaces(Clock::today()), gate);
        for (const TourState& state : tourStates()) {
            if (!only.match(state.name()).hasMatch())
                continue;
            stage.enter(state);
            for (int width : kTourWidths) {
                stage.resize(width);
                const QString name = QStringLiteral("%1--%2.png").arg(state.name()).arg(width);
                stage.window().grab().save(folder.filePath(name));
                QStringList found = WindowRules::layoutFaults(&stage.window(), stage.topRoute());
                found += WindowRules::accessibilityFaults(stage.topRoute());
                out << name << (found.isEmpty() ? QStringLiteral("  ok") : QString()) << "\n";
                for (const QString& fault : found)
                    out << "    " << fault << "\n";
                faults += static_cast<int>(found.size());
                out.flush();
                // A page taller than the window: its end too.
                if (QScrollArea* page = stage.pageScrollArea()) {
                    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
                    stage.window().grab().save(
                        folder.filePath(QStringLiteral("%1--%2-end.png").arg(state.name()).arg(width)));
                    page->verticalScrollBar()->setValue(0);
                }
            }
        }
        if (parser.isSet(stayOption)) {
            out << "The window stays open in the last state; close it to end.\n";
            out.flush();
            QApplication::exec();
        }
    } catch (const std::exception& failure) {
        err << "The tour stopped: " << failure.what() << "\n";
        return 1;
    }
    out << faults << " faults found.\n";
    return faults == 0 ? 0 : 3;
}
