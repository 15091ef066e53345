#include "features/backup/generation/full_backup.h"

#include "core/utils/heap_tuning.h"
#include "features/backup/domain/backup_validator.h"
#include "platform/ui/event_loop_turn.h"

#include <utility>

namespace {

void report(const BackupProgressFunction& progress, BackupProgress::Stage stage, qint64 done = 0, qint64 total = 0)
{
    if (progress)
        progress(BackupProgress{stage, done, total});
}

} // namespace

ScopedTask<std::optional<BackupPackage>> makeFullBackup(TaskScope& scope, std::shared_ptr<BackupRepository> backups,
                                                        QString workspaceId, QString workspaceName,
                                                        BackupProgressFunction progress)
{
    Q_UNUSED(scope);
    // The rows and the files made of them take hundreds of megabytes, all freed by the end: the heap
    // hands them back then instead of keeping them.
    const FreedHeapMemoryReleaser releaser;
    report(progress, BackupProgress::Stage::reading);
    QCoro::Task<WorkspaceBackupEnvelope> read = backups->generateWorkspaceBackup(workspaceId);
    WorkspaceBackupEnvelope envelope = co_await read;
    BackupPackageWriter writer(std::move(envelope), workspaceName);

    using Stage = BackupProgress::Stage;
    for (;;) {
        report(progress, Stage::writing, writer.rowsWritten(), writer.rowCount());
        QCoro::Task<> pause = nextEventLoopTurn();
        co_await pause;
        if (!writer.writeRows(kBackupRowsPerStep))
            break;
    }
    report(progress, Stage::writing, writer.rowsWritten(), writer.rowCount());
    report(progress, Stage::compressing);
    QCoro::Task<> beforeCompressing = nextEventLoopTurn();
    co_await beforeCompressing;
    BackupPackage package = writer.finish();

    // The archive is read back as a file chosen to be checked would be, a part at a time.
    report(progress, Stage::verifying);
    BackupArchiveCheck check(package.bytes);
    do {
        QCoro::Task<> beforeStep = nextEventLoopTurn();
        co_await beforeStep;
    } while (check.step());
    if (!check.result().isValid)
        co_return std::nullopt;
    co_return package;
}
