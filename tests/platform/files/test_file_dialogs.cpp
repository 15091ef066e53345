/*
 * Drives the application's open and save dialogs as a user would and checks what the waiting
 * caller gets back. Each test starts a chooser through ask(), which returns as soon as the chooser
 * suspends, so the test itself can find the visible dialog, accept, reject or destroy it, and then
 * wait for the Answer to be filled in. The waits run the event loop, which lets the dialog appear
 * and the suspended coroutine resume. One test also redirects the environment and the preferences
 * file to follow where successive save dialogs start.
 */
#include "platform/files/save_folder.h"
#include "platform/files/system_file_dialogs.h"
#include "platform/ui/navigator.h"
#include "platform/ui/window_layers.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// Looks among visible top-level widgets only, so a dialog that is hidden but not yet deleted
// counts as closed. The result is null until one is shown, which is why callers poll it.
QFileDialog* openFileDialog()
{
    const QList<QWidget*> all = QApplication::topLevelWidgets();
    for (QWidget* w : all) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// The answer of one dialog, once it has come.
struct Answer {
    // Starts as a value no dialog gives, so a test expecting nullopt can't pass merely because no
    // answer was written.
    std::optional<QString> chosen = QStringLiteral("unset");
    bool done = false;
};

// Callers drop the returned task; the coroutine starts at once and goes on by itself after its
// first suspension. It holds the chooser's task by value but the Answer by reference, so the
// Answer has to outlive the dialog.
QCoro::Task<> ask(QCoro::Task<std::optional<QString>> task, Answer& answer)
{
    answer.chosen = co_await task;
    answer.done = true;
}

// The folder the system's save dialog shows when it opens (and the name it proposes in it); the
// dialog is cancelled.
QString startOfTheSaveDialog(QWidget* window)
{
    // New for each call, so a start folder can't carry over in this object from the dialog before.
    SystemFileDialogs dialogs;
    Answer answer;
    ask(dialogs.chooseSaveFile(window, QStringLiteral("Units_2026-03-05.csv")), answer);
    QFileDialog* dialog = nullptr;
    // The QTRY and QVERIFY macros return without a value and can't be used in a function returning
    // QString; failures come back as marker strings that no expected folder equals.
    if (!QTest::qWaitFor([&dialog] { return (dialog = openFileDialog()) != nullptr; }))
        return QStringLiteral("<no dialog>");
    const QString folder = QDir::cleanPath(dialog->directory().absolutePath());
    const QStringList selected = dialog->selectedFiles();
    dialog->reject();
    if (!QTest::qWaitFor([&answer] { return answer.done; }))
        return QStringLiteral("<no answer>");
    if (selected != QStringList{folder + QStringLiteral("/Units_2026-03-05.csv")})
        return QStringLiteral("<proposed %1>").arg(selected.join(QLatin1Char(',')));
    return folder;
}

} // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveDialogProposesNameAndGivesChosenPath()
    {
        QTemporaryDir dir;
        QWidget window;
        window.show();
        SystemFileDialogs dialogs;
        Answer answer;
        ask(dialogs.chooseSaveFile(&window, QStringLiteral("Payments_2026-03-05.csv")), answer);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openFileDialog()));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(dialog->nameFilters().join(QString()).contains(QLatin1String("*")));
        QVERIFY(!answer.done); // the caller waits; no nested event loop ran

        const QString target = dir.filePath(QStringLiteral("receipt.pdf"));
        dialog->selectFile(target);
        // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the
        // file dialog's own version still runs. The target doesn't exist yet, so no overwrite
        // question comes up.
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY(answer.done);
        QCOMPARE(answer.chosen, std::optional<QString>(target));
        QTRY_VERIFY(!openFileDialog());
    }

    // The save dialog starts in the user's Documents folder, then in the folder last saved to (kept
    // in the preferences file), and in Documents again once that folder is gone. The test's home has
    // a Documents folder, and none later, where the home folder itself is the start.
    void saveDialogStartsInDocumentsThenInTheLastSavedFolder()
    {
        QTemporaryDir home;
        const QByteArray realHome = qgetenv("HOME");
        // qgetenv() gives an empty array for an unset variable too, so this flag tells the guard
        // whether to restore the variable or remove it.
        const bool configSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        const QByteArray realConfig = qgetenv("XDG_CONFIG_HOME");
        // The user's folders are named in the config home's user-dirs.dirs: the test's has none.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        SaveFolder::setPreferencesFile(home.filePath(QStringLiteral("preferences.ini")));
        // Runs also when a failed check returns early, and before the temporary home is deleted,
        // as it is declared after it.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", realHome);
            if (configSet)
                qputenv("XDG_CONFIG_HOME", realConfig);
            else
                qunsetenv("XDG_CONFIG_HOME");
            SaveFolder::setPreferencesFile({});
        });
        const QString documents = home.filePath(QStringLiteral("Documents"));
        QVERIFY(QDir().mkpath(documents));
        QWidget window;
        window.show();
        QCOMPARE(startOfTheSaveDialog(&window), documents);

        const QString reports = home.filePath(QStringLiteral("Rentals/Reports"));
        QVERIFY(QDir().mkpath(reports));
        // Takes the path of a file, which needn't exist; the folder part, Rentals/Reports, is what
        // the next dialog must open in.
        SaveFolder::remember(reports + QStringLiteral("/Units_2026-03-05.csv"));
        QCOMPARE(startOfTheSaveDialog(&window), reports);
        // Kept in the preferences file, for the next run.
        QCOMPARE(QSettings(home.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat)
                     .value(QStringLiteral("saving/lastFolder"))
                     .toString(),
                 reports);

        QVERIFY(QDir(home.filePath(QStringLiteral("Rentals"))).removeRecursively());
        QCOMPARE(startOfTheSaveDialog(&window), documents);
        QVERIFY(QDir(documents).removeRecursively());
        QCOMPARE(startOfTheSaveDialog(&window), home.path());
    }

    void cancelledDialogGivesNothing()
    {
        QWidget window;
        window.show();
        SystemFileDialogs dialogs;
        Answer answer;
        ask(dialogs.chooseOpenFile(&window, QStringLiteral("Ulmora backup"), {QStringLiteral("zip")}), answer);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openFileDialog()));
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Ulmora backup (*.zip)")});
        dialog->reject();
        QTRY_VERIFY(answer.done);
        QCOMPARE(answer.chosen, std::nullopt);
    }

    void popAllRejectsAnOpenFileDialog()
    {
        WindowLayers layers;
        layers.show();
        SystemFileDialogs dialogs;
        Answer answer;
        ask(dialogs.chooseSaveFile(&layers, QStringLiteral("Ulmora_Backup.zip")), answer);
        QTRY_VERIFY(openFileDialog());
        layers.navigator()->popUntilFirst();
        QTRY_VERIFY(answer.done);
        QCOMPARE(answer.chosen, std::nullopt);
        QTRY_VERIFY(!openFileDialog());
    }

    void dialogDestroyedUnansweredGivesNothing()
    {
        auto* window = new QWidget;
        window->show();
        SystemFileDialogs dialogs;
        Answer answer;
        ask(dialogs.chooseSaveFile(window, QStringLiteral("a.csv")), answer);
        QTRY_VERIFY(openFileDialog());
        // Neither accept() nor reject() is called here, so the answer must come from the dialog's
        // destruction alone; otherwise the caller would wait forever.
        delete window; // takes the dialog with it
        QTRY_VERIFY(answer.done);
        QCOMPARE(answer.chosen, std::nullopt);
    }
};

// Creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestFileDialogs)
#include "test_file_dialogs.moc"
