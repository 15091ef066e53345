// The full backup of a workspace of twelve thousand rows from the local back end: its progress,
// stage by stage, with the event loop running between the steps; what it made; and its end when
// its scope ends.

#include "features/backup/generation/full_backup.h"

#include "features/backup/domain/backup_validator.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/repositories/backup_failure.h"
#include "production/supabase/repositories/supabase_backup_repository.h"

#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"

#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

using Stage = BackupProgress::Stage;

// Must be well above kBackupRowsPerStep: the tests below need several writing steps, and the
// ending test expects its first step to be a full one.
constexpr int kProperties = 12000;

// Pairs a progress report with the loop counter at that moment, so two reports can be compared to
// see whether the event loop ran between them.
struct Report {
    BackupProgress progress;
    int loopPasses = 0; // passes of the event loop seen by then
};

} // namespace

// Needs the local back end running. The slots share one workspace, filled once in initTestCase,
// and the loop counter, which keeps running through all of them.
class LiveTestFullBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("full-backup"), QStringLiteral("Hill Homes"));
        // A single statement makes the rows on the server. The count is put into the text, while
        // the workspace id is passed as a variable that :'ws' quotes.
        LiveClient::runSql(QStringLiteral("insert into public.properties (workspace_id, name) "
                                          "select :'ws', 'Block ' || n from generate_series(1, %1) n")
                               .arg(kProperties),
                           {{QStringLiteral("ws"), m_owner.workspaceId}});
        m_backups = std::make_shared<SupabaseBackupRepository>(*m_owner.client);
        // Counts the passes of the event loop: a zero timer fires once in each.
        m_loopPasses.setInterval(0);
        // The counter only moves when control returns to the event loop, so work that never gives
        // way leaves it unchanged.
        connect(&m_loopPasses, &QTimer::timeout, this, [this] { ++m_passes; });
        m_loopPasses.start();
    }

    void reportsEachStageInOrder()
    {
        QWidget page;
        TaskScope scope(&page);
        std::vector<Report> reports;
        // The callback holds references to locals, so the task must be finished before they go;
        // awaitTask waits for that.
        const BackupProgressFunction progress = [&](const BackupProgress& now) { reports.push_back({now, m_passes}); };
        const std::optional<BackupPackage> package =
            awaitTask(makeFullBackup(scope, m_backups, m_owner.workspaceId, QStringLiteral("Hill Homes"), progress),
                      std::chrono::minutes(5));
        QVERIFY(package.has_value());
        const BackupValidationResult checked = validateBackupArchive(package->bytes);
        QVERIFY(checked.isValid);
        qint64 rows = 0;
        // Other datasets may hold rows too, so the sum is compared with >= and then used as the
        // exact total for the progress.
        for (const auto& [name, count] : checked.summary->rowCounts)
            rows += count;
        QVERIFY(rows >= kProperties);

        // The least possible is reading, writing at 0, writing at the end, compressing and
        // verifying: five reports. This also makes the indexes below valid.
        QVERIFY(reports.size() >= 5);
        QCOMPARE(reports.front().progress.stage, Stage::reading);
        QCOMPARE(reports[reports.size() - 2].progress.stage, Stage::compressing);
        QCOMPARE(reports.back().progress.stage, Stage::verifying);
        // The rows are written a step at a time, each step after the event loop has had its turn,
        // the count going from 0 up to every row of the backup.
        std::vector<Report> writing;
        for (const Report& report : reports) {
            if (report.progress.stage == Stage::writing)
                writing.push_back(report);
        }
        // Reading, compressing and verifying account for one report each. With their places fixed
        // above, this count proves that everything between them is writing.
        QCOMPARE(qsizetype(writing.size()), qsizetype(reports.size() - 3));
        QCOMPARE(writing.front().progress.done, qint64(0));
        QCOMPARE(writing.back().progress.done, rows);
        // If a step were 500 rows, 12,000 rows would need at least 24 writing reports.
        QVERIFY(writing.size() >= std::size_t(rows / kBackupRowsPerStep));
        for (std::size_t i = 1; i < writing.size(); ++i) {
            QCOMPARE(writing[i].progress.total, rows);
            // A step may write nothing, but may not go backwards or exceed the limit. Where rows
            // were written, the loop must have turned since the report before.
            const qint64 step = writing[i].progress.done - writing[i - 1].progress.done;
            QVERIFY2(step >= 0 && step <= kBackupRowsPerStep, qPrintable(QString::number(step)));
            if (step > 0)
                QVERIFY(writing[i].loopPasses > writing[i - 1].loopPasses);
        }
        QVERIFY(reports.back().loopPasses > writing.back().loopPasses);
    }

    // The page is left while the rows are written: the work stops at its next step.
    void endsWhenItsScopeEnds()
    {
        QWidget page;
        TaskScope scope(&page);
        qint64 lastWritten = -1;
        int reportsAfterTheEnd = 0;
        const BackupProgressFunction progress = [&](const BackupProgress& now) {
            // In the call that ends the scope this test comes before scope.end(), so that report
            // isn't counted; a later one would be.
            if (scope.hasEnded())
                ++reportsAfterTheEnd;
            if (now.stage == Stage::writing && now.done > 0 && !scope.hasEnded()) {
                lastWritten = now.done;
                scope.end();
            }
        };
        QVERIFY_THROWS_EXCEPTION(WorkEnded, awaitTask(makeFullBackup(scope, m_backups, m_owner.workspaceId,
                                                                     QStringLiteral("Hill Homes"), progress),
                                                      std::chrono::minutes(5)));
        // The scope ended at the first report with rows written, so the count stands at exactly
        // one full step.
        QCOMPARE(lastWritten, kBackupRowsPerStep);
        QCOMPARE(reportsAfterTheEnd, 0);
        // Retried, because tasks may still be unwinding when the exception reaches the test.
        QTRY_COMPARE(TaskScope::liveTaskCount(), 0);
    }

    void aRefusalComesBackAsItsFailure()
    {
        QString staffEmail;
        auto staff = LiveSignIn::newUserClient(QStringLiteral("full-backup-staff"), &staffEmail);
        LedgerSeed::addMember(m_owner.workspaceId, staff->auth().currentUser()->id, QStringLiteral("staff"));
        const auto backups = std::make_shared<SupabaseBackupRepository>(*staff);
        QWidget page;
        TaskScope scope(&page);
        std::vector<Stage> stages;
        const BackupProgressFunction progress = [&](const BackupProgress& now) { stages.push_back(now.stage); };
        try {
            // QFAIL is reached only if the backup succeeds; the expected path goes through the
            // catch block.
            awaitTask(makeFullBackup(scope, backups, m_owner.workspaceId, QStringLiteral("Hill Homes"), progress));
            QFAIL("a staff member got a backup");
        } catch (const BackupFailure& failure) {
            QCOMPARE(failure.message(), QString::fromLatin1(SupabaseBackupRepository::kOwnerOnlyMessage));
        }
        // The refusal comes while reading, so no later stage may have been announced.
        QCOMPARE(stages, std::vector<Stage>{Stage::reading});
    }

private:
    // Declared before m_backups, so it is destroyed after the repository built on its client.
    LedgerSeed::Owner m_owner;
    std::shared_ptr<SupabaseBackupRepository> m_backups;
    QTimer m_loopPasses;
    int m_passes = 0;
};

// The tests create QWidget pages, so a full QApplication is needed.
QTEST_MAIN(LiveTestFullBackup)
#include "live_test_full_backup.moc"
