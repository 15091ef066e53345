#pragma once

#include "support/ledger_seed.h"

#include <QString>

#include <chrono>
#include <functional>
#include <vector>

// What the benchmarks that seed a workspace of the local back end share: the program's start, the
// --tenancies argument, the seeded workspace, timing and memory figures.
namespace Bench {

using SteadyClock = std::chrono::steady_clock;

constexpr int kDefaultTenancies = 2000;

double millisecondsSince(SteadyClock::time_point start);
// The processor time the calling thread has used since it started, in milliseconds: beside a
// wall-clock figure, how much of it the program's own thread spent working rather than waiting.
double threadProcessorMs();
// The middle value of `values` (the upper of the two middle ones), 0 for none.
double median(std::vector<double> values);

// The process's peak resident memory since it started, in KiB (getrusage).
long peakResidentKiB();
// The process's resident memory now, in KiB (/proc/self/statm).
long residentKiB();
// A line of /proc/self/status in KiB ("VmHWM", the peak since the last resetPeakResident(), or
// "VmRSS"); -1 when it cannot be read.
long statusKiB(const char* field);
// What the C library's heap has handed out and not yet been given back, in KiB (mallinfo2: small
// blocks and mapped ones); -1 where the C library cannot tell.
long heapInUseKiB();
// Hands freed heap memory back and starts VmHWM over from what the process holds now (Linux 4.0 and later).
void resetPeakResident();

// Sets the process up as the program does at start (unbuffered output for the figures, the pinned
// time zone, the heap tuned for large reads unless ULMORA_BENCH_DEFAULT_HEAP is set, the offscreen
// platform unless QT_QPA_PLATFORM says otherwise) and points the live-test helpers at this
// benchmark's own back end. Call it before the application object is made.
void startLikeTheProgram();

// Starts this benchmark's own back end, runs `benchmark` against it, then `beforeStop` (when given)
// and stops the back end; the process's exit status, a failure reported on standard error.
int runWithBackend(const std::function<void()>& benchmark, const std::function<void()>& beforeStop = {});

// The same for a benchmark whose only arguments are `[--tenancies N]` (2,000 by default): runs
// `benchmark` with N, or prints the usage and returns 2 when the arguments are wrong.
int runWithTenancies(int argc, char** argv, const std::function<void(int tenancies)>& benchmark,
                     const std::function<void()>& beforeStop = {});

// Prints the answer cap of the back end ("back end: at most 1000 rows an answer").
void printAnswerCap();

struct SeededWorkspace {
    LedgerSeed::Owner owner;
    double seedMs = 0;
};

// A new owner signed in with a workspace named `name`, seeded with `tenancies` tenancies by the
// dashboard benchmark's seed (25 rent charges each, with their payments).
SeededWorkspace seedWorkspace(const QString& name, int tenancies);

} // namespace Bench
