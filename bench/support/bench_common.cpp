/*
 * Prepares a benchmark process, runs its body against a back end of its own and reads time and
 * memory figures from the system. startLikeTheProgram comes first, since it puts the path of the
 * back end's settings in the environment. runWithTenancies checks the arguments and passes the
 * body on to runWithBackend, whose local object keeps the back end up until the call returns. The
 * body can then call seedWorkspace, which reports failure by throwing; runWithBackend turns that
 * into a message and exit status 1.
 */
#include "bench_common.h"

#include "bench_backend.h"

#include "core/utils/heap_tuning.h"
#include "core/utils/local_time_zone.h"

#include "support/live_client.h"
#include "support/local_backend.h"

#include <QFile>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Bench {

namespace {

// The N of `[--tenancies N]`; 0 after printing the usage when the arguments are wrong.
int tenanciesArgument(int argc, char** argv)
{
    int tenancies = kDefaultTenancies;
    if (argc == 3 && std::strcmp(argv[1], "--tenancies") == 0)
        tenancies = std::atoi(argv[2]);
    else if (argc != 1)
        tenancies = 0;
    // atoi gives 0 for text that is not a number, so "--tenancies abc" ends here too.
    if (tenancies < 1) {
        std::fprintf(stderr, "usage: %s [--tenancies N]   (N at least 1; %d by default)\n", argv[0], kDefaultTenancies);
        return 0;
    }
    return tenancies;
}

} // namespace

double millisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Four values 1, 2, 3, 4 give index 2, so 3.
    return values.empty() ? 0 : values[values.size() / 2];
}

// Both readings of an interval must come from the same thread, as each thread has its own clock.
double threadProcessorMs()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return time.tv_sec * 1000.0 + time.tv_nsec / 1e6;
}

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field counts pages, not KiB: with pages of 4,096 bytes, 25,000 pages make 100,000
    // KiB.
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the whole field name match, not just the start of a longer one.
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long heapInUseKiB()
{
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    // Blocks mapped on their own are not part of uordblks, so hblkhd is added.
    return long((info.uordblks + info.hblkhd) / 1024);
#else
    return -1;
#endif
}

void resetPeakResident()
{
    // Has to come before the reset: freed pages still held by the heap would otherwise count in
    // the new peak.
    releaseFreedHeapMemory();
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void startLikeTheProgram()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    pinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("ULMORA_BENCH_DEFAULT_HEAP"))
        tuneHeapForLargeReads();
    // Qt reads this when the application object is made, so setting it later would have no effect.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ULMORA_TEST_BACKEND_ENV", ULMORA_BENCH_ENV_FILE);
}

int runWithBackend(const std::function<void()>& benchmark, const std::function<void()>& beforeStop)
{
    const BenchBackend backend;
    if (!backend.started())
        return 1;
    int status = 0;
    try {
        benchmark();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        status = 1;
    }
    // Runs after a failed benchmark too, while the back end is still up.
    if (beforeStop)
        beforeStop();
    return status;
}

int runWithTenancies(int argc, char** argv, const std::function<void(int tenancies)>& benchmark,
                     const std::function<void()>& beforeStop)
{
    // Checked first, so wrong arguments do not start a back end.
    const int tenancies = tenanciesArgument(argc, argv);
    if (tenancies < 1)
        return 2;
    return runWithBackend([&] { benchmark(tenancies); }, beforeStop);
}

void printAnswerCap()
{
    const QString cap = LocalBackend::value(QStringLiteral("MAX_ROWS"));
    std::printf("back end: %s\n", cap == QStringLiteral("0")
                                      ? "no cap on the rows of an answer"
                                      : ("at most " + cap.toStdString() + " rows an answer").c_str());
}

SeededWorkspace seedWorkspace(const QString& name, int tenancies)
{
    QFile seed(QStringLiteral(ULMORA_BENCH_SEED_SQL));
    if (!seed.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read the seed script");
    SeededWorkspace workspace{LedgerSeed::ownerWithWorkspace(name)};
    // Starts after the owner and workspace are made, so seedMs covers only the seed script.
    const auto start = SteadyClock::now();
    LiveClient::runSql(QString::fromUtf8(seed.readAll()),
                       {{QStringLiteral("ws"), workspace.owner.workspaceId},
                        {QStringLiteral("tenancies"), QString::number(tenancies)}},
                       std::chrono::minutes(30));
    workspace.seedMs = millisecondsSince(start);
    return workspace;
}

} // namespace Bench
