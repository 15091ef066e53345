// The PDF writer alone, on the Rent Charges report of N tenancies (2,000 unless --tenancies says
// otherwise) built in memory as the seeded benchmark workspace holds it (bench/dashboard_load/
// dashboard_seed.sql: 25 monthly rent charges a tenancy, properties of 10 units): no back end, so it
// can run under a profiler (valgrind --tool=callgrind, perf record). Writes the PDF --runs times (3 by
// default) in the slices the report page uses, and prints the median time and processor time of
// the first write of the process and of the later ones, the pages and the size. --out FILE keeps the
// last PDF (for a look, or to compare the files of two builds).
#include "core/utils/heap_tuning.h"
#include "features/reports/domain/report_dataset_builder.h"
#include "features/reports/generation/pdf_report_generator.h"

#include "bench_common.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

ReportDataset rentCharges(int tenancies)
{
    QList<RentChargeReportRow> rows;
    rows.reserve(qsizetype(tenancies) * 25);
    for (int m = 24; m >= 0; --m) { // newest first, as the report reads them
        for (int n = 1; n <= tenancies; ++n) {
            const RentChargeStatus status = m < 24       ? RentChargeStatus::paid
                                            : n % 2 == 0 ? RentChargeStatus::partial
                                                         : RentChargeStatus::pending;
            rows.append({QStringLiteral("Block %1").arg(1 + (n - 1) / 10), QStringLiteral("U-%1").arg(n),
                         QStringLiteral("Tenant %1").arg(n), QDate(2024, 12, 1).addMonths(m), 1000000 + n * 100, status,
                         status});
        }
    }
    return ReportDatasetBuilder::rentCharges(rows, QStringLiteral("No filters applied"), QDateTime::currentDateTime());
}

} // namespace

int main(int argc, char** argv)
{
    Bench::startLikeTheProgram();
    QGuiApplication app(argc, argv);
    int tenancies = Bench::kDefaultTenancies;
    int runs = 3;
    QString out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--tenancies")
            tenancies = std::atoi(argv[i + 1]);
        else if (flag == "--runs")
            runs = std::atoi(argv[i + 1]);
        else if (flag == "--out")
            out = QString::fromLocal8Bit(argv[i + 1]);
        else
            runs = 0;
    }
    if (tenancies < 1 || runs < 1 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: %s [--tenancies N] [--runs R] [--out FILE]\n", argv[0]);
        return 2;
    }
    const ReportDataset dataset = rentCharges(tenancies);
    std::vector<double> ms;
    std::vector<double> processorMs;
    int pages = 0;
    qsizetype size = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = Bench::SteadyClock::now();
        const double processorStart = Bench::threadProcessorMs();
        PdfReportWriter writer(dataset);
        while (!writer.finished())
            writer.write(std::chrono::milliseconds(50));
        pages = int(writer.progress().total);
        const QByteArray bytes = writer.takeBytes();
        size = bytes.size();
        if (run + 1 == runs && !out.isEmpty()) {
            QFile file(out);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(out));
                return 1;
            }
        }
        ms.push_back(Bench::millisecondsSince(start));
        processorMs.push_back(Bench::threadProcessorMs() - processorStart);
        releaseFreedHeapMemory();
        std::printf("run %d: %.0f ms (processor %.0f ms)\n", run + 1, ms.back(), processorMs.back());
    }
    std::printf("%lld rows, %d pages, %.1f MB; first write %.0f ms; later writes median %.0f ms (processor %.0f ms)\n",
                static_cast<long long>(dataset.rows().size()), pages, double(size) / 1e6, ms.front(),
                runs > 1 ? Bench::median(std::vector<double>(ms.begin() + 1, ms.end())) : ms.front(),
                runs > 1 ? Bench::median(std::vector<double>(processorMs.begin() + 1, processorMs.end()))
                         : processorMs.front());
    return 0;
}
