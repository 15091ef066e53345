#include "features/backup/generation/full_backup.h"

#include "core/utils/heap_tuning.h"
#include "features/backup/domain/backup_validator.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <utility>

namespace {

// Lets the event loop run once: what is waiting (painting the progress, input) goes first.
QCoro::Task<> letTheEventLoopRun()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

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
        QCoro::Task<> pause = letTheEventLoopRun();
        co_await pause;
        if (!writer.writeRows(kBackupRowsPerStep))
            break;
    }
    report(progress, Stage::writing, writer.rowsWritten(), writer.rowCount());
    report(progress, Stage::compressing);
    QCoro::Task<> beforeCompressing = letTheEventLoopRun();
    co_await beforeCompressing;
    BackupPackage package = writer.finish();

    report(progress, Stage::verifying);
    QCoro::Task<> beforeVerifying = letTheEventLoopRun();
    co_await beforeVerifying;
    if (!validateBackupArchive(package.bytes).isValid)
        co_return std::nullopt;
    co_return package;
}
