// Starts a throw-away local back end that caps its answers at the hosted default of 1,000 rows
// (ULMORA_TEST_MAX_ROWS sets another cap, 0 none), seeds one workspace of N tenancies (2,000 unless
// --tenancies says otherwise), each with 25 rent charges (bench/dashboard_load/dashboard_seed.sql), and
// makes the Rent Charges report of all time the way the report page makes it:
//   1. the rows read through ReportDataSource::rentCharges and their dataset, a few times over;
//   2. each of the three files (CSV, XLSX, PDF) written from the same dataset, a few times over;
//   3. each file from Generate to its bytes (read, dataset, file) in a process of its own that has
//      read the rows once before, with the peak resident memory of that report and what is still
//      resident once it has handed its memory back.
// Every figure is a median; the XLSX and PDF figures are set beside the CSV one (goal: at most 2x).
// The heap is set up as the program sets it up.
#include "core/utils/heap_tuning.h"
#include "features/reports/data/report_data_source.h"
#include "features/reports/domain/report_dataset_builder.h"
#include "features/reports/generation/csv_report_generator.h"
#include "features/reports/generation/excel_report_generator.h"
#include "features/reports/generation/pdf_report_generator.h"
#include "platform/supabase/supabase_client.h"

#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"
#include "support/report_repositories.h"

#include "bench_common.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Bench::median;
using Bench::millisecondsSince;
using Bench::SteadyClock;

namespace {

constexpr int kRuns = 3;

// The processor time this process has used, in milliseconds: on a busy machine a steadier figure
// than the time on the clock.
double processorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// A line of /proc/self/status in MiB ("VmHWM", the peak resident memory, or "VmRSS").
double statusMiB(const char* field)
{
    const long kib = Bench::statusKiB(field);
    return kib < 0 ? -1 : static_cast<double>(kib) / 1024.0;
}

// The Rent Charges report of all time, as the report page builds it.
ReportDataset rentChargesDataset(SupabaseClient& client)
{
    ReportDataSource source(reportRepositoriesOf(client));
    const QList<RentChargeReportRow> rows = awaitTask(source.rentCharges(ReportFilter{}), std::chrono::minutes(5));
    return ReportDatasetBuilder::rentCharges(rows, QStringLiteral("No filters applied"), QDateTime::currentDateTime());
}

struct Format {
    const char* name;
    std::function<QByteArray(const ReportDataset&)> write;
};

std::vector<Format> formats()
{
    return {{"CSV", [](const ReportDataset& dataset) { return generateCsvReport(dataset); }},
            {"XLSX", [](const ReportDataset& dataset) { return generateExcelReport(dataset); }},
            {"PDF", [](const ReportDataset& dataset) {
                 return awaitTask(generatePdfReport(dataset), std::chrono::minutes(5));
             }}};
}

void runBenchmark(const char* self, int tenancies)
{
    Bench::printAnswerCap();
    Bench::SeededWorkspace seeded = Bench::seedWorkspace(QStringLiteral("report-bench"), tenancies);
    const LedgerSeed::Owner& owner = seeded.owner;
    std::printf("seeded in %.1f s: %d tenancies, %d rent charges\n", seeded.seedMs / 1000.0, tenancies, tenancies * 25);
    SupabaseClient& client = *owner.client;

    // 1. The rows and their dataset.
    rentChargesDataset(client); // warms the back end and the client
    std::vector<double> readMs;
    std::vector<double> processorMs;
    qsizetype rowCount = 0;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = SteadyClock::now();
        const double processorStart = processorMilliseconds();
        rowCount = rentChargesDataset(client).rows().size();
        readMs.push_back(millisecondsSince(start));
        processorMs.push_back(processorMilliseconds() - processorStart);
    }
    releaseFreedHeapMemory();
    std::printf("rows and dataset: %lld rows, median %.0f ms (processor %.0f ms) over %d runs\n",
                static_cast<long long>(rowCount), median(readMs), median(processorMs), kRuns);

    // 2. Each file from the same dataset.
    {
        const ReportDataset dataset = rentChargesDataset(client);
        for (const Format& format : formats()) {
            std::vector<double> writeMs;
            std::vector<double> processorMs;
            qsizetype size = 0;
            for (int i = 0; i < kRuns; ++i) {
                const auto start = SteadyClock::now();
                const double processorStart = processorMilliseconds();
                size = format.write(dataset).size();
                writeMs.push_back(millisecondsSince(start));
                processorMs.push_back(processorMilliseconds() - processorStart);
            }
            std::printf("  write %-4s: median %6.0f ms (processor %6.0f ms) over %d runs, %.1f MB\n", format.name,
                        median(writeMs), median(processorMs), kRuns, double(size) / 1e6);
        }
    }
    releaseFreedHeapMemory();

    // 3. Generate to bytes, each in a process of its own that has read the rows once before.
    std::printf("generate to bytes (read, dataset, file), each in a process of its own:\n");
    double csvMs = 0;
    for (const Format& format : formats()) {
        std::vector<double> totalMs;
        double peak = 0;
        double after = 0;
        for (int i = 0; i < kRuns; ++i) {
            const std::string command =
                std::string("'") + self + "' --generate " + format.name + " '" + owner.email.toStdString() + "'";
            FILE* child = popen(command.c_str(), "r");
            char line[128] = {};
            const bool read = child && std::fgets(line, sizeof line, child);
            if (!child || pclose(child) != 0 || !read)
                throw std::runtime_error("a generating process failed");
            double ms = 0, peakMiB = 0, afterMiB = 0;
            if (std::sscanf(line, "%lf %lf %lf", &ms, &peakMiB, &afterMiB) != 3)
                throw std::runtime_error("a generating process gave no figures");
            totalMs.push_back(ms);
            peak = std::max(peak, peakMiB);
            after = std::max(after, afterMiB);
        }
        const double ms = median(totalMs);
        if (csvMs == 0)
            csvMs = ms;
        std::printf(
            "  %-4s: median %6.0f ms (%.2fx the CSV; goal at most 2x); peak resident %.0f MiB (goal under 300),\n"
            "        %.0f MiB resident once the memory is handed back\n",
            format.name, ms, ms / csvMs, peak, after);
    }
}

// In a process of its own: signs in as `email`, reads the report's rows once, then makes the report once
// in `formatName`; prints the time, the peak resident memory of that report and what is resident once
// the memory is handed back.
int generateInNewProcess(const std::string& formatName, const QString& email)
{
    const std::unique_ptr<SupabaseClient> client = LiveSignIn::clientOf(email);
    for (const Format& format : formats()) {
        if (formatName != format.name)
            continue;
        // The program has read before: the client and the back end are warm, and the peak counts
        // from what is resident then.
        rentChargesDataset(*client);
        Bench::resetPeakResident();
        const auto start = SteadyClock::now();
        {
            const FreedHeapMemoryReleaser releaser;
            const ReportDataset dataset = rentChargesDataset(*client);
            format.write(dataset);
        }
        // What the program does once it has been without large work for a moment.
        releaseFreedHeapMemory();
        const double ms = millisecondsSince(start);
        std::printf("%.0f %.1f %.1f\n", ms, statusMiB("VmHWM"), statusMiB("VmRSS"));
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Bench::startLikeTheProgram();
    QGuiApplication app(argc, argv); // the PDF writer needs the fonts of a GUI application
    if (argc == 4 && std::string(argv[1]) == "--generate") {
        try {
            return generateInNewProcess(argv[2], QString::fromLocal8Bit(argv[3]));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "generating failed: %s\n", error.what());
            return 1;
        }
    }
    return Bench::runWithTenancies(argc, argv, [&](int tenancies) { runBenchmark(argv[0], tenancies); });
}
