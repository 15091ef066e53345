// The backup page against the local back end: downloading a verified backup through an export
// function the test answers or onto a full disk, validating chosen files, and a staff member's
// refusal.

#include "features/backup/presentation/backup_data_screen.h"

#include "core/widgets/app_button.h"
#include "core/widgets/spinner.h"
#include "features/backup/domain/backup_package_builder.h"
#include "platform/clock/clock.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "platform/ui/navigator.h"

#include "support/backup_fixtures.h"
#include "support/full_disk.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"
#include "support/local_zone.h"
#include "support/page_test_window.h"

#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

struct Answers {
    // False plays a save dialog that was cancelled.
    bool save = true;
    int exports = 0;
    ReportExportRequest lastRequest;
    // Empty plays a file dialog that was cancelled; otherwise it holds the bytes of the chosen
    // file.
    std::optional<QByteArray> file;
};
Answers answers;

// Takes the request by value, so it lives in the coroutine's own frame and doesn't depend on the
// caller's copy.
QCoro::Task<ReportExportResult> fakeExport(ReportExportRequest request)
{
    // Counted before the answer is chosen, so a cancelled save counts as an export too; the
    // cancelling test waits for exactly that.
    ++answers.exports;
    answers.lastRequest = request;
    if (!answers.save)
        co_return ReportExportResult{};
    co_return ReportExportResult{true, QStringLiteral("/home/asha/") + request.suggestedFileName};
}

// Returns a copy, so answers.file stays in place until the test changes it.
QCoro::Task<std::optional<QByteArray>> fakePick()
{
    std::optional<QByteArray> chosen = answers.file;
    co_return chosen;
}

// Looks for the colour as text in the style sheet, so it must be spelled exactly as the screen
// writes it, in lower case.
bool inErrorColour(const QLabel* label)
{
    return label->styleSheet().contains(QStringLiteral("#b91c1c"));
}

} // namespace

class LiveTestBackupDataScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // India's time: a backup taken in its small hours falls on the day before in UTC.
        useIndiaAsLocalZone();
        Spinner::setAnimationsEnabled(false);
        m_owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("backup-page"), QStringLiteral("Sunrise Rentals"));
        // Signs the owner in to the shared session that the opened pages use. The tests up to the
        // staff member's depend on it staying that way.
        LiveSignIn::signInShared(m_owner.email);
        LiveClient::runSql(
            QStringLiteral("insert into public.properties (workspace_id, name) values (:'ws', 'Lake View')"),
            {{QStringLiteral("ws"), m_owner.workspaceId}});
        m_window = pageTestWindow(QSize(900, 800));
    }

    void init() { answers = Answers{}; }

    void downloadsAVerifiedBackup()
    {
        BackupDataScreen* screen = open();
        QVERIFY(screen->generateProgressLabel()->isHidden());
        // What the progress line shows, looked at in every pass of the event loop while it runs.
        QStringList shown;
        // Fires in each pass of the event loop and notes the text only when it differs from the
        // last one noted. The list therefore holds the sequence of texts, not one entry for each
        // pass.
        QTimer look;
        look.setInterval(0);
        connect(&look, &QTimer::timeout, this, [&] {
            const QLabel* label = screen->generateProgressLabel();
            if (label->isVisible() && (shown.isEmpty() || shown.last() != label->text()))
                shown.append(label->text());
        });
        look.start();
        QTest::mouseClick(screen->downloadButton(), Qt::LeftButton);
        // Checked straight after the click, before waiting on the event loop: the line must appear
        // at once, not with the first answer from the back end.
        QVERIFY(screen->generateProgressLabel()->isVisible());
        QCOMPARE(screen->generateProgressLabel()->text(), QStringLiteral("Reading your records…"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->generateState(), BackupDataScreen::GenerateState::success, 60000);
        look.stop();
        QVERIFY(screen->generateProgressLabel()->isHidden());
        // Four is the least: reading, one writing text, compressing and verifying. It also makes
        // shown[1] and the last two entries valid to read.
        QVERIFY2(shown.size() >= 4, qPrintable(shown.join(QLatin1Char('|'))));
        QCOMPARE(shown.first(), QStringLiteral("Reading your records…"));
        // The total depends on what the workspace holds, so the pattern accepts any number with
        // grouped digits, but the count must start at 0.
        QVERIFY(
            QRegularExpression(QStringLiteral("^Writing the backup: 0 of [0-9,]+ rows$")).match(shown[1]).hasMatch());
        QCOMPARE(shown.mid(shown.size() - 2),
                 QStringList({QStringLiteral("Compressing the backup…"), QStringLiteral("Verifying the backup…")}));
        QCOMPARE(answers.exports, 1);
        QCOMPARE(answers.lastRequest.mimeType, QStringLiteral("application/zip"));
        QVERIFY(answers.lastRequest.suggestedFileName.startsWith(QStringLiteral("Ulmora_Backup_Sunrise Rentals_")));
        QVERIFY(answers.lastRequest.suggestedFileName.endsWith(QStringLiteral(".zip")));
        QCOMPARE(screen->generateMessageLabel()->text(),
                 QStringLiteral("Saved to /home/asha/") + answers.lastRequest.suggestedFileName);
        QVERIFY(!inErrorColour(screen->generateMessageLabel()));

        // Validates the very bytes handed to the export function, so the page's claim of a
        // verified backup is tested on what would be saved.
        const BackupValidationResult saved = validateBackupArchive(answers.lastRequest.bytes);
        QVERIFY(saved.isValid);
        qint64 rows = 0;
        for (const auto& [name, count] : saved.summary->rowCounts)
            rows += count;
        QVERIFY(rows >= 1); // the property, at least
        // The expected text is built from the validated archive, so the page's figures must agree
        // with the file's contents.
        QCOMPARE(screen->generateSummaryLabel()->text(),
                 QStringLiteral("%1 datasets, %2 rows. Backup verified before saving.")
                     .arg(saved.summary->rowCounts.size())
                     .arg(rows));
        QVERIFY(!screen->downloadButton()->isBusy());
        // Kept for validatesChosenFiles, which refuses to go on without it.
        m_saved = answers.lastRequest.bytes;
    }

    void cancellingTheSaveDialogLeavesNoMessage()
    {
        answers.save = false;
        BackupDataScreen* screen = open();
        QTest::mouseClick(screen->downloadButton(), Qt::LeftButton);
        // Waits for the export first: idle is also the state before any work starts, so waiting
        // for it alone would prove little.
        QTRY_COMPARE_WITH_TIMEOUT(answers.exports, 1, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(screen->generateState(), BackupDataScreen::GenerateState::idle, 60000);
        QVERIFY(screen->generateMessageLabel()->isHidden());
        QVERIFY(screen->generateSummaryLabel()->isHidden());
    }

    // Saved through the save dialog over the backup saved there before, onto a disk that fills up
    // as it is saved: the card says why and never "Saved to", shows no summary, and the earlier
    // backup stays as it was.
    void aFullDiskKeepsTheEarlierBackup()
    {
        FullDiskSave save(QStringLiteral("backup.zip"), "PK\x03\x04 the backup saved last month", 4096);
        QVERIFY(save.disk.isReady());
        BackupDataScreen* screen = open(ReportExportFunction(&exportReport));
        QTest::mouseClick(screen->downloadButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(screen->generateState(), BackupDataScreen::GenerateState::failure, 60000);
        save.disk.release();
        // One proposal means the user was asked once and the failure didn't open the dialog again.
        QCOMPARE(save.dialogs->proposed.size(), 1);
        QCOMPARE(screen->generateMessageLabel()->text(), save.disk.refusalSentence());
        QVERIFY(inErrorColour(screen->generateMessageLabel()));
        QVERIFY(screen->generateSummaryLabel()->isHidden());
        // An empty text means the earlier file shows no change.
        QCOMPARE(save.changeToTheEarlierFile(), QString());
    }

    void validatesChosenFiles()
    {
        // Fails clearly when this test is run on its own, since the bytes come from the download
        // test.
        QVERIFY(!m_saved.isEmpty());
        BackupDataScreen* screen = open();

        // One page handles three choices in turn: a bad file, a good one and a cancelled dialog.
        // Each ends in a different state from the one before, so a wait can't be satisfied by the
        // previous result.
        answers.file = QByteArray("not a zip at all");
        QTest::mouseClick(screen->chooseFileButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(screen->validateState(), BackupDataScreen::ValidateState::failure, 30000);
        QCOMPARE(screen->validateResultLabel()->text(),
                 QStringLiteral("This file is not a valid ZIP archive, or it is corrupted."));
        QVERIFY(inErrorColour(screen->validateResultLabel()));

        answers.file = m_saved;
        QTest::mouseClick(screen->chooseFileButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(screen->validateState(), BackupDataScreen::ValidateState::success, 30000);
        // Refers into the page's own summary, so it may be used only until the next choice
        // replaces or clears it.
        const BackupValidationSummary& summary = *screen->validationSummary();
        qint64 rows = 0;
        for (const auto& [name, count] : summary.rowCounts)
            rows += count;
        // The day is worked out in local time, as the page shows it; using the UTC date here would
        // fail for a backup made in the small hours.
        QCOMPARE(screen->validateResultLabel()->text(),
                 QStringLiteral("Valid. Sunrise Rentals · generated %1 · %2 rows across %3 datasets.")
                     .arg(summary.generatedAt.toLocalTime().date().toString(Qt::ISODate))
                     .arg(rows)
                     .arg(summary.rowCounts.size()));
        QVERIFY(screen->validateResultLabel()->styleSheet().contains(QStringLiteral("#0d9457")));

        answers.file.reset(); // the dialog cancelled: back to the idle look
        QTest::mouseClick(screen->chooseFileButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(screen->validateState(), BackupDataScreen::ValidateState::idle, 30000);
        QVERIFY(screen->validateResultLabel()->isHidden());
        QVERIFY(!screen->validationSummary().has_value());
    }

    // A backup taken at 02:00 in India on 4 April shows that day, not the UTC day before it; the
    // workspace's name is shown as typed, whatever it holds.
    void aBackupTakenInTheSmallHoursShowsItsLocalDay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("Sunrise Rentals");
        // Would go wrong if the name were filled into a pattern whose later places were still
        // open: its "%2" would then take the date or the row count.
        QTest::newRow("holding %2 and %3") << QStringLiteral("Sun %2 %3 Rentals");
    }
    void aBackupTakenInTheSmallHoursShowsItsLocalDay()
    {
        QFETCH(QString, name);
        WorkspaceBackupEnvelope envelope = BackupFixtures::consistentEnvelope();
        // India is five and a half hours ahead of UTC, so 20:30 on 3 April is 02:00 on 4 April
        // there.
        envelope.generatedAt = QDateTime(QDate(2025, 4, 3), QTime(20, 30), Qt::UTC);
        answers.file = buildBackupPackage(envelope, name, Clock::now()).bytes;
        BackupDataScreen* screen = open();
        QTest::mouseClick(screen->chooseFileButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(screen->validateState(), BackupDataScreen::ValidateState::success, 30000);
        // Joined with + instead of arg(), so the name's own "%2" and "%3" stay as they are in the
        // expected text. The fixture has two properties and one row in each of the other five
        // datasets: 7 rows in 6 datasets.
        QCOMPARE(screen->validateResultLabel()->text(),
                 QStringLiteral("Valid. ") + name +
                     QStringLiteral(" · generated 2025-04-04 · 7 rows across 6 datasets."));
    }

    // A tampered manifest can name thousands of problems: the first twenty are listed, one per line,
    // then how many more there are.
    void manyProblemsListTheFirstTwenty_data()
    {
        QTest::addColumn<int>("missing");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("last");
        // At exactly twenty all the problems fit, so the last line is a problem and no "more" line
        // follows.
        QTest::newRow("twenty") << 20 << 20
                                << QStringLiteral("Manifest references a file that is missing: Data/gone-19.csv.");
        // Twenty problems and the closing line make 21 lines; the remainder is 21 - 20 = 1. With
        // five thousand it is 4980.
        QTest::newRow("twenty-one") << 21 << 21 << QStringLiteral("and 1 more.");
        QTest::newRow("five thousand") << 5000 << 21 << QStringLiteral("and 4980 more.");
    }
    void manyProblemsListTheFirstTwenty()
    {
        QFETCH(int, missing);
        QFETCH(int, listed);
        QFETCH(QString, last);
        const QByteArray valid =
            buildBackupPackage(BackupFixtures::consistentEnvelope(), QStringLiteral("S"), Clock::now()).bytes;
        answers.file =
            BackupFixtures::withJson(valid, QStringLiteral("System/manifest.json"), [missing](auto& manifest) {
                // Adds paths that have no entry in the archive, numbered with at least two digits:
                // gone-00, gone-01 and on to gone-4999 in the largest row. Each gives one message.
                for (int i = 0; i < missing; ++i)
                    manifest["file_checksums_sha256"]
                            [QStringLiteral("Data/gone-%1.csv").arg(i, 2, 10, QLatin1Char('0')).toStdString()] =
                                std::string(64, '0');
            });
        BackupDataScreen* screen = open();
        QTest::mouseClick(screen->chooseFileButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(screen->validateState(), BackupDataScreen::ValidateState::failure, 30000);
        const QStringList lines = screen->validateResultLabel()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), listed);
        QCOMPARE(lines.first(), QStringLiteral("Manifest references a file that is missing: Data/gone-00.csv."));
        QCOMPARE(lines.last(), last);
        // Problem 19 in the twentieth place also shows that the manifest's order is kept. Sorted
        // as text, the five thousand names would put gone-100 before gone-11.
        if (listed > 20)
            QCOMPARE(lines[19], QStringLiteral("Manifest references a file that is missing: Data/gone-19.csv."));
    }

    // Leaving the page while the backup runs ends it: nothing is offered for saving, no work is left
    // behind, and the page opened again starts with no progress shown.
    void leavingThePageEndsTheBackup()
    {
        BackupDataScreen* screen = open();
        QTest::mouseClick(screen->downloadButton(), Qt::LeftButton);
        QVERIFY(screen->generateProgressLabel()->isVisible());
        // A QPointer turns null when its object is destroyed, so the test can watch for the page's
        // end without touching freed memory.
        QPointer<BackupDataScreen> left(screen);
        m_window->navigator()->pop(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!left, 30000);
        // The export count is checked after the last task has ended; earlier, a task still running
        // could offer the file after the check had passed.
        QTRY_COMPARE_WITH_TIMEOUT(TaskScope::liveTaskCount(), 0, 60000);
        QCOMPARE(answers.exports, 0);
        BackupDataScreen* again = open();
        QVERIFY(again->generateProgressLabel()->isHidden());
        QCOMPARE(again->generateState(), BackupDataScreen::GenerateState::idle);
        m_window->navigator()->pop(again);
    }

    void aStaffMemberIsRefused()
    {
        QString staffEmail;
        auto staff = LiveSignIn::newUserClient(QStringLiteral("backup-staff"), &staffEmail);
        LedgerSeed::addMember(m_owner.workspaceId, staff->auth().currentUser()->id, QStringLiteral("staff"));
        // Replaces the owner in the shared session, so the page opened next acts for the staff
        // member. Nothing signs the owner back in, so a test that needs the owner must come before
        // this one.
        LiveSignIn::signInShared(staffEmail);

        BackupDataScreen* screen = open();
        QTest::mouseClick(screen->downloadButton(), Qt::LeftButton);
        // The refusal comes from the back end, so the page first shows the same reading line as
        // for the owner.
        QCOMPARE(screen->generateProgressLabel()->text(), QStringLiteral("Reading your records…"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->generateState(), BackupDataScreen::GenerateState::failure, 60000);
        QCOMPARE(screen->generateMessageLabel()->text(),
                 QStringLiteral("Only the workspace owner can download a full account backup."));
        QVERIFY(inErrorColour(screen->generateMessageLabel()));
        QVERIFY(screen->generateProgressLabel()->isHidden());
        QCOMPARE(answers.exports, 0);
    }

    void cleanupTestCase() { m_window.reset(); }

private:
    // Opens a fresh page and waits until it has loaded, so callers can use its buttons at once.
    // The navigator owns the page; the pointer returned is only borrowed and ends with the page.
    BackupDataScreen* open(ReportExportFunction exportFile = &fakeExport)
    {
        auto screen = std::make_unique<BackupDataScreen>(std::move(exportFile), &fakePick);
        // Taken before the move below, which leaves the unique_ptr empty.
        BackupDataScreen* shown = screen.get();
        m_window->navigator()->push<bool>(std::move(screen));
        // The macro returns without a value when it fails, which a function returning a pointer
        // doesn't allow, so it runs in a lambda called on the spot. After a time-out the failure
        // is recorded, but open() still returns the page and the test goes on.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(shown->loadStatus(), BackupDataScreen::LoadStatus::loaded, 30000); }();
        return shown;
    }

    LedgerSeed::Owner m_owner;
    QByteArray m_saved;
    std::unique_ptr<WindowLayers> m_window;
};

// A real QApplication is needed for the window, the mouse clicks and the labels' visibility.
QTEST_MAIN(LiveTestBackupDataScreen)
#include "live_test_backup_data_screen.moc"
