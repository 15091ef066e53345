// Starts a throw-away local back end (the hosted default cap of 1,000 rows an answer unless
// ULMORA_TEST_MAX_ROWS says otherwise; the backup is one answer either way), seeds one workspace of
// N tenancies (2,000 unless --tenancies says otherwise) with the dashboard benchmark's seed, then
// measures
//   1. the server function `generate_workspace_backup` alone, called straight over libpq as the
//      signed-in owner (the service's own SQL), median of a few calls;
//   2. the whole backup as the Backup page makes it (makeFullBackup), from Download until the file
//      could be saved: the back end's answer read, the files written, compressed, then verified; each
//      stage's time, the total against the server function's time (goal: at most 2x), the process's
//      peak resident memory (goal: under 400 MB) and what it still holds once the backup is dropped
//      (resident, and in use by the heap), and beside each stage's time the processor time the
//      program's thread spent in it (what the machine's load does not stretch).
//      ULMORA_BENCH_STAGE_PEAKS=1 prints the peak by the end of each stage.
// The heap is set up as the program sets it up.
#include "core/utils/heap_tuning.h"
#include "features/backup/generation/full_backup.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/supabase/repositories/supabase_backup_repository.h"

#include "bench_common.h"
#include "direct_reads.h"
#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/local_backend.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Bench::median;
using Bench::millisecondsSince;
using Bench::SteadyClock;

namespace {

constexpr int kRuns = 3;

// The process's peak resident memory since the last Bench::resetPeakResident().
long peakResidentKiB()
{
    return Bench::statusKiB("VmHWM");
}

struct BackupRun {
    double readMs = 0;
    double writeMs = 0;
    double compressMs = 0;
    double verifyMs = 0;
    double totalMs = 0;
    double processorMs[4] = {}; // of the program's thread, by stage
    qsizetype zipBytes = 0;
    qint64 rows = 0;
    qsizetype datasets = 0;
    int progressReports = 0;
};

// One backup through makeFullBackup, the Backup page's own, each stage timed by its progress reports.
BackupRun runBackup(const std::shared_ptr<BackupRepository>& backups, const LedgerSeed::Owner& owner)
{
    BackupRun run;
    QWidget page;
    TaskScope scope(&page);
    const auto start = SteadyClock::now();
    auto stageStart = start;
    double processorStart = Bench::threadProcessorMs();
    BackupProgress::Stage stage = BackupProgress::Stage::reading;
    double* stageMs[] = {&run.readMs, &run.writeMs, &run.compressMs, &run.verifyMs};
    const auto endStage = [&] {
        *stageMs[int(stage)] += millisecondsSince(stageStart);
        run.processorMs[int(stage)] += Bench::threadProcessorMs() - processorStart;
    };
    const BackupProgressFunction progress = [&](const BackupProgress& now) {
        ++run.progressReports;
        if (now.stage == stage)
            return;
        endStage();
        if (qEnvironmentVariableIsSet("ULMORA_BENCH_STAGE_PEAKS"))
            std::printf("    peak by the end of stage %d: %.1f MiB\n", int(stage), peakResidentKiB() / 1024.0);
        stage = now.stage;
        stageStart = SteadyClock::now();
        processorStart = Bench::threadProcessorMs();
    };
    const std::optional<BackupPackage> package =
        awaitTask(makeFullBackup(scope, backups, owner.workspaceId, QStringLiteral("Backup Bench"), progress),
                  std::chrono::minutes(10));
    endStage();
    run.totalMs = millisecondsSince(start);
    if (!package)
        throw std::runtime_error("the backup failed its check");
    run.zipBytes = package->bytes.size();
    for (const auto& [name, count] : package->manifest.at("row_counts").items())
        run.rows += count.get<qint64>();
    run.datasets = qsizetype(package->manifest.at("included_datasets").size());
    return run;
}

void runBenchmark(int tenancies)
{
    Bench::SeededWorkspace seeded = Bench::seedWorkspace(QStringLiteral("backup-bench"), tenancies);
    const LedgerSeed::Owner& owner = seeded.owner;
    std::printf("seeded %d tenancies in %.1f s\n", tenancies, seeded.seedMs / 1000.0);

    DirectReads direct(LocalBackend::databaseUrl().toStdString(),
                       owner.client->auth().currentSession()->accessToken.toStdString());
    const std::string arguments = "{\"p_workspace_id\": \"" + owner.workspaceId.toStdString() + "\"}";
    direct.call("generate_workspace_backup", arguments); // warms the database's pages
    std::vector<double> functionMs;
    long answerBytes = 0;
    for (int i = 0; i < kRuns; ++i) {
        const DirectReads::Timed timed = direct.call("generate_workspace_backup", arguments);
        functionMs.push_back(timed.time.count());
        answerBytes = timed.rows;
    }
    const double functionMedian = median(functionMs);
    std::printf("generate_workspace_backup over libpq: median %.0f ms over %d calls, %.1f MB of JSON\n", functionMedian,
                kRuns, answerBytes / 1e6);

    const auto backups = std::make_shared<SupabaseBackupRepository>(*owner.client);
    Bench::resetPeakResident(); // the libpq answers above are the benchmark's, not the backup's
    const long rssBefore = peakResidentKiB();
    const long heapBefore = Bench::heapInUseKiB();
    std::vector<BackupRun> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(runBackup(backups, owner));
        // What the program does once it has been without large work for a moment.
        releaseFreedHeapMemory();
        const BackupRun& run = runs.back();
        std::printf("  backup %d: read %6.0f ms, written %6.0f ms, compressed %6.0f ms, verified %6.0f ms, "
                    "total %6.0f ms (%d progress reports); afterwards resident %.1f MiB, heap in use %.1f MiB\n",
                    i + 1, run.readMs, run.writeMs, run.compressMs, run.verifyMs, run.totalMs, run.progressReports,
                    Bench::residentKiB() / 1024.0, Bench::heapInUseKiB() / 1024.0);
        std::printf("            the program's thread at work: read %6.0f ms, written %6.0f ms, compressed %6.0f ms, "
                    "verified %6.0f ms\n",
                    run.processorMs[0], run.processorMs[1], run.processorMs[2], run.processorMs[3]);
    }
    std::vector<double> totals;
    for (const BackupRun& run : runs)
        totals.push_back(run.totalMs);
    const double totalMedian = median(totals);
    std::printf("full backup: %lld datasets, %lld rows, %.1f MB ZIP\n", static_cast<long long>(runs.back().datasets),
                static_cast<long long>(runs.back().rows), runs.back().zipBytes / 1e6);
    std::printf("full backup: median %.0f ms over %d runs, %.2fx the server function (goal: at most 2x)\n", totalMedian,
                kRuns, totalMedian / functionMedian);
    std::printf("peak resident memory: %.1f MiB (%.1f MiB before the first backup, %.1f MiB of it in use by the "
                "heap; goal: under 400 MB)\n",
                peakResidentKiB() / 1024.0, rssBefore / 1024.0, heapBefore / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    Bench::startLikeTheProgram();
    QApplication app(argc, argv);
    return Bench::runWithTenancies(argc, argv, runBenchmark);
}
