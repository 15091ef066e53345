// The program's own pages, driven offscreen, against a throw-away local back end seeded with one
// workspace of N tenancies (2,000 unless --tenancies says otherwise; dashboard_seed.sql: 25 rent
// charges each, 50,000 at 2,000). Measures
//   1. every destination of the shell, the tenancy rent page, the Rent Charges report page and the
//      backup page: from the choice (the shell's selection, the push, the card or the button) until
//      the window has settled with the page's content on screen (see page_visits.h); median and max
//      of --runs visits after one warm-up, through the back end's answer cap (the hosted default of
//      1,000 rows; ULMORA_TEST_MAX_ROWS sets another) and through a service on the same database
//      without a cap;
//   2. beside each page, the same reads sent straight to the database over libpq (bench/support/
//      direct_reads), one after another, each for its whole list, and the server functions it called
//      (the Rent page's generation of due charges) called the same way with the same arguments: the
//      requests are those the page sent in a visit of its own, recorded by a proxy in front of the
//      uncapped service; a paged read's later pages are left out, as its first request names the whole
//      list. Each page's figure is judged by its ratio, the page's median through the cap over the
//      median of those reads and calls together;
//   3. the peak resident memory of a process that has visited every page, and what is resident once
//      it has handed back the memory its large work freed (the goal: under 200 MB);
//   4. through the capped service, the Rent Charges report of all time as CSV, XLSX and PDF from the
//      report page's Generate, and the full backup from the backup page's download: until the save
//      dialog is asked, until the page shows the file saved, the file's size, the process's peak and
//      resident memory afterwards (once it has handed back what the work freed) and what its heap
//      still has in use, and for the backup when each
//      stage of its progress showed and its time to the save dialog against the server function's own
//      time over libpq (--no-exports leaves these out, for a run at another scale).
// Each back end's pages are visited by a new process of this benchmark (--visit), so that its peak
// memory is its own. The heap is set up as the program sets it up; ULMORA_BENCH_DEFAULT_HEAP=1 leaves
// the C library's defaults. Run with QT_QPA_PLATFORM=offscreen (set when unset).
// ULMORA_BENCH_SHOW_READS=1 lists each page's recorded requests under its line; --only REGEX visits only
// the pages whose names it matches, and ULMORA_BENCH_VISIT_WRAPPER (say "valgrind --tool=callgrind")
// runs the process that visits them through the cap under that command, to profile them.
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"

#include "bench_common.h"
#include "direct_reads.h"
#include "page_visits.h"
#include "support/capped_service.h"
#include "support/fault_proxy.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"
#include "support/local_backend.h"

#include <QApplication>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Bench::median;
using Bench::peakResidentKiB;
using Bench::residentKiB;
using Milliseconds = PageVisits::Milliseconds;

namespace {

constexpr int kDefaultRuns = 5;
constexpr int kDirectRuns = 5;

// A page the benchmark visits: its name, how to show it, whether it is pushed over the shell.
struct PageVisit {
    QString name;
    std::function<Milliseconds(PageVisits&)> show;
    bool pushed = false;
};

std::vector<PageVisit> pageVisits()
{
    std::vector<PageVisit> pages;
    for (const auto& [name, id] :
         std::vector<std::pair<QString, AppDestinationId>>{{QStringLiteral("Dashboard"), AppDestinationId::dashboard},
                                                           {QStringLiteral("Properties"), AppDestinationId::properties},
                                                           {QStringLiteral("Units"), AppDestinationId::units},
                                                           {QStringLiteral("Tenants"), AppDestinationId::tenants},
                                                           {QStringLiteral("Rent"), AppDestinationId::rent},
                                                           {QStringLiteral("Reports"), AppDestinationId::reports},
                                                           {QStringLiteral("Settings"), AppDestinationId::settings}})
        pages.push_back({name, [id](PageVisits& visits) { return visits.showDestination(id); }});
    pages.push_back({QStringLiteral("Tenancy rent"), &PageVisits::showTenancyRent, true});
    pages.push_back({QStringLiteral("Report: Rent Charges"), &PageVisits::showRentChargesReport, true});
    pages.push_back({QStringLiteral("Backup & Data"), &PageVisits::showBackup, true});
    return pages;
}

void printLine(const QStringList& fields)
{
    std::printf("%s\n", fields.join(QLatin1Char('\t')).toUtf8().constData());
}

// In a process of its own: the window signed in as `email` against `url`, every page whose name
// `only` matches visited `runs` times after a warm-up; with `record`, once each through a proxy that
// notes the requests (each line and its body, in base64). Prints one tab-separated line per figure
// for the parent to read.
int visitPages(const QString& url, const QString& email, const QString& workspaceId, int runs, bool exports,
               bool record, const QRegularExpression& only)
{
    std::unique_ptr<FaultProxy> proxy;
    if (record)
        proxy = std::make_unique<FaultProxy>(QUrl(url));
    LiveSignIn::startShared(proxy ? proxy->url() : url);
    LiveSignIn::signInShared(email);
    QTemporaryDir folder;
    PageVisits visits(workspaceId, folder.path());
    for (const PageVisit& page : pageVisits()) {
        if (!only.match(page.name).hasMatch())
            continue;
        std::vector<double> times;
        for (int i = 0; i <= runs; ++i) {
            if (proxy)
                proxy->takeRequests();
            const Milliseconds time = page.show(visits);
            if (proxy) {
                for (const FaultProxy::Request& request : proxy->takeRequests())
                    printLine({QStringLiteral("read"), page.name, QString::fromUtf8(request.line),
                               QString::fromLatin1(request.body.toBase64())});
            }
            if (page.pushed)
                visits.leavePushedPage();
            if (i > 0 || proxy)
                times.push_back(time.count());
            if (proxy)
                break;
        }
        printLine({QStringLiteral("page"), page.name, QString::number(median(times), 'f', 0),
                   QString::number(*std::max_element(times.begin(), times.end()), 'f', 0)});
    }
    visits.idleUntilFreedMemoryIsReleased();
    printLine({QStringLiteral("peak"), QString::number(peakResidentKiB()), QString::number(residentKiB())});
    if (!exports)
        return 0;
    const auto printExport = [&visits](const QString& name, const PageVisits::Export& result) {
        visits.idleUntilFreedMemoryIsReleased();
        printLine({QStringLiteral("export"), name, QString::number(result.untilSaveDialog.count(), 'f', 0),
                   QString::number(result.untilSaved.count(), 'f', 0), QString::number(result.bytes),
                   QString::number(peakResidentKiB()), QString::number(residentKiB()),
                   QString::number(Bench::heapInUseKiB()),
                   result.saved ? QStringLiteral("saved") : QStringLiteral("failed: ") + result.message});
        for (const auto& [stage, at] : result.stages)
            printLine({QStringLiteral("stage"), name, stage, QString::number(at.count(), 'f', 0)});
    };
    for (const auto& [name, format] :
         std::vector<std::pair<QString, ExportFormat>>{{QStringLiteral("Rent Charges CSV"), ExportFormat::csv},
                                                       {QStringLiteral("Rent Charges XLSX"), ExportFormat::excel},
                                                       {QStringLiteral("Rent Charges PDF"), ExportFormat::pdf}})
        printExport(name, visits.exportRentCharges(format));
    printExport(QStringLiteral("Full backup"), visits.downloadBackup());
    return 0;
}

// The lines a --visit process printed, split into their fields. `wrapper` goes before its command
// (a profiler's, say).
QList<QStringList> runVisits(const char* self, const QString& url, const LedgerSeed::Owner& owner, int runs,
                             const QString& flags, const QString& wrapper = {})
{
    const QString command = QStringLiteral("%1 '%2' --visit '%3' '%4' '%5' %6 %7")
                                .arg(wrapper, QString::fromLocal8Bit(self), url, owner.email, owner.workspaceId)
                                .arg(runs)
                                .arg(flags);
    FILE* child = popen(command.toLocal8Bit().constData(), "r");
    if (!child)
        throw std::runtime_error("could not start a visiting process");
    QList<QStringList> lines;
    std::string line;
    for (int c; (c = std::fgetc(child)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        lines.append(QString::fromStdString(line).split(QLatin1Char('\t')));
        line.clear();
    }
    if (pclose(child) != 0)
        throw std::runtime_error("a visiting process failed");
    return lines;
}

QList<QStringList> linesOf(const QList<QStringList>& lines, const QString& kind)
{
    QList<QStringList> found;
    for (const QStringList& fields : lines) {
        if (!fields.isEmpty() && fields.front() == kind)
            found.append(fields.mid(1));
    }
    return found;
}

// A request a page sent: its request line ("GET /rest/v1/table?query HTTP/1.1") and its body.
struct RecordedRequest {
    QString line;
    QByteArray body;
};

// A server function a page called, with the JSON object of its arguments.
struct Call {
    std::string function;
    std::string arguments;
};

// What a page sent that can go over libpq: its reads, each for its whole list, and its server
// functions; `others` counts the rest (writes).
struct SameRequests {
    std::vector<DirectReads::Read> reads;
    std::vector<Call> calls;
    int others = 0;
};

SameRequests sameRequestsOf(const QList<RecordedRequest>& requests)
{
    SameRequests same;
    const QString prefix = QStringLiteral("/rest/v1/");
    const QString rpcPrefix = QStringLiteral("/rest/v1/rpc/");
    for (const RecordedRequest& request : requests) {
        const QStringList parts = request.line.split(QLatin1Char(' '));
        const QUrl target = parts.size() > 1 ? QUrl::fromEncoded(parts[1].toUtf8()) : QUrl();
        if (target.path().startsWith(QStringLiteral("/auth/")))
            continue;
        if (parts.front() == QStringLiteral("POST") && target.path().startsWith(rpcPrefix)) {
            same.calls.push_back({target.path().mid(rpcPrefix.size()).toStdString(), request.body.toStdString()});
            continue;
        }
        if (parts.front() != QStringLiteral("GET") || !target.path().startsWith(prefix)) {
            ++same.others;
            continue;
        }
        const QUrlQuery query(target);
        if (query.hasQueryItem(QStringLiteral("offset")))
            continue; // a later page of a paged read
        DirectReads::Read read{target.path().mid(prefix.size()).toStdString(), {}};
        for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
            read.parameters.emplace_back(name.toStdString(), value.toStdString());
        same.reads.push_back(std::move(read));
    }
    return same;
}

struct DirectFigure {
    double medianMs = 0;
    long rows = 0;
    std::size_t reads = 0;
    std::size_t calls = 0;
    int others = 0;
};

// The page's reads and server functions over libpq, one after another: the median of their total.
DirectFigure directFigure(DirectReads& direct, const QList<RecordedRequest>& requests)
{
    DirectFigure figure;
    const SameRequests same = sameRequestsOf(requests);
    figure.reads = same.reads.size();
    figure.calls = same.calls.size();
    figure.others = same.others;
    if (same.reads.empty() && same.calls.empty())
        return figure;
    const auto runAll = [&](long& rows) {
        double total = 0;
        rows = 0;
        for (const Call& call : same.calls)
            total += direct.call(call.function, call.arguments).time.count();
        for (const DirectReads::Timed& read : direct.run(same.reads)) {
            total += read.time.count();
            rows += read.rows;
        }
        return total;
    };
    runAll(figure.rows); // warms the same pages of the database
    std::vector<double> totals;
    for (int i = 0; i < kDirectRuns; ++i)
        totals.push_back(runAll(figure.rows));
    figure.medianMs = median(totals);
    return figure;
}

double mebibytes(const QString& kib)
{
    return kib.toDouble() / 1024.0;
}

void runBenchmark(const char* self, int tenancies, int runs, bool exports, bool showReads, const QString& only)
{
    const QString cap = LocalBackend::value(QStringLiteral("MAX_ROWS"));
    const QString capLabel = cap == QStringLiteral("0") ? QStringLiteral("no cap") : cap + QStringLiteral("-row cap");
    Bench::SeededWorkspace seeded = Bench::seedWorkspace(QStringLiteral("pages-bench"), tenancies);
    const LedgerSeed::Owner& owner = seeded.owner;
    std::printf("seeded %d tenancies (%d rent charges) in %.1f s; each page visited %d times after a warm-up\n",
                tenancies, tenancies * 25, seeded.seedMs / 1000.0, runs);

    CappedService uncapped(0, 12, QStringLiteral(ULMORA_BENCH_SERVICE_LOG));
    const QString onlyFlag = only.isEmpty() ? QString() : QStringLiteral(" --only '%1'").arg(only);
    const QList<QStringList> recorded = linesOf(
        runVisits(self, uncapped.url(), owner, 1, QStringLiteral("--record") + onlyFlag), QStringLiteral("read"));
    QMap<QString, QList<RecordedRequest>> requestsOf;
    for (const QStringList& fields : recorded)
        requestsOf[fields.value(0)].append({fields.value(1), QByteArray::fromBase64(fields.value(2).toLatin1())});

    const QList<QStringList> cappedLines = runVisits(self, LocalBackend::url(), owner, runs,
                                                     (exports ? QStringLiteral("--exports") : QString()) + onlyFlag,
                                                     qEnvironmentVariable("ULMORA_BENCH_VISIT_WRAPPER"));
    const QList<QStringList> uncappedLines = runVisits(self, uncapped.url(), owner, runs, onlyFlag);

    DirectReads direct(LocalBackend::databaseUrl().toStdString(),
                       owner.client->auth().currentSession()->accessToken.toStdString());
    QMap<QString, QStringList> uncappedPages;
    for (const QStringList& fields : linesOf(uncappedLines, QStringLiteral("page")))
        uncappedPages.insert(fields.value(0), fields);
    std::printf("\n%-22s %17s %17s %36s %10s\n", "page (ms, median/max)", capLabel.toUtf8().constData(), "no cap",
                "same reads and calls over libpq", "ratio");
    for (const QStringList& capped : linesOf(cappedLines, QStringLiteral("page"))) {
        const QString name = capped.value(0);
        const QStringList uncappedPage = uncappedPages.value(name);
        const DirectFigure same = directFigure(direct, requestsOf.value(name));
        const QString others = same.others ? QStringLiteral(" +%1 other").arg(same.others) : QString();
        // The page's median through the cap over the median of the same reads and calls over libpq.
        const QString ratio =
            same.reads + same.calls
                ? QString::number(capped.value(1).toDouble() / std::max(same.medianMs, 1.0), 'f', 2) + QLatin1Char('x')
                : QStringLiteral("-");
        std::printf("%-22s %8s / %6s %8s / %6s %7.0f ms %2zu reads %zu calls %7ld rows%s %8s\n",
                    name.toUtf8().constData(), capped.value(1).toUtf8().constData(),
                    capped.value(2).toUtf8().constData(), uncappedPage.value(1).toUtf8().constData(),
                    uncappedPage.value(2).toUtf8().constData(), same.medianMs, same.reads, same.calls, same.rows,
                    others.toUtf8().constData(), ratio.toUtf8().constData());
        if (showReads) {
            for (const RecordedRequest& request : requestsOf.value(name))
                std::printf("    %s\n", request.line.left(240).toUtf8().constData());
        }
    }
    const auto printPeak = [](const char* label, const QList<QStringList>& lines) {
        const QStringList peak = linesOf(lines, QStringLiteral("peak")).value(0);
        std::printf("peak resident memory after every page, %-8s %6.1f MiB (resident %6.1f MiB; goal: under 200 MB)\n",
                    label, mebibytes(peak.value(0)), mebibytes(peak.value(1)));
    };
    printPeak(capLabel.toUtf8().constData(), cappedLines);
    printPeak("no cap", uncappedLines);

    if (!exports)
        return;
    std::printf("\n%-20s %14s %14s %12s %10s %12s %12s  (%s)\n", "export", "to save dialog", "to saved", "file", "peak",
                "held after", "heap in use", capLabel.toUtf8().constData());
    for (const QStringList& e : linesOf(cappedLines, QStringLiteral("export")))
        std::printf("%-20s %11s ms %11s ms %9.1f MB %6.1f MiB %8.1f MiB %8.1f MiB  %s\n",
                    e.value(0).toUtf8().constData(), e.value(1).toUtf8().constData(), e.value(2).toUtf8().constData(),
                    e.value(3).toDouble() / 1e6, mebibytes(e.value(4)), mebibytes(e.value(5)), mebibytes(e.value(6)),
                    e.value(7).toUtf8().constData());
    // When each stage of an export's progress line first showed, from the press.
    QMap<QString, QStringList> stagesOf;
    for (const QStringList& s : linesOf(cappedLines, QStringLiteral("stage")))
        stagesOf[s.value(0)].append(QStringLiteral("%1 at %2 ms").arg(s.value(1), s.value(2)));
    for (auto it = stagesOf.cbegin(); it != stagesOf.cend(); ++it)
        std::printf("%s stages: %s\n", it.key().toUtf8().constData(),
                    it.value().join(QStringLiteral(", ")).toUtf8().constData());

    // The backup against the server function's own time, called over libpq as the owner.
    const std::string arguments = "{\"p_workspace_id\": \"" + owner.workspaceId.toStdString() + "\"}";
    direct.call("generate_workspace_backup", arguments); // warms the database's pages
    std::vector<double> functionMs;
    for (int i = 0; i < 3; ++i)
        functionMs.push_back(direct.call("generate_workspace_backup", arguments).time.count());
    for (const QStringList& e : linesOf(cappedLines, QStringLiteral("export"))) {
        if (e.value(0) == QStringLiteral("Full backup")) {
            std::printf(
                "Full backup to the save dialog: %.2fx generate_workspace_backup over libpq (median %.0f ms of 3 "
                "calls; goal: at most 2x)\n",
                e.value(1).toDouble() / median(functionMs), median(functionMs));
        }
    }
}

int usage(const char* self)
{
    std::fprintf(stderr,
                 "usage: %s [--tenancies N] [--runs R] [--no-exports] [--only REGEX]\n"
                 "  N tenancies (2000 by default), R visits of each page (5 by default); --no-exports leaves the\n"
                 "  exports and the backup out; --only visits only the pages whose names REGEX matches\n",
                 self);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Bench::startLikeTheProgram();
    if (argc >= 6 && std::string(argv[1]) == "--visit") {
        QApplication app(argc, argv);
        const std::vector<std::string> flags(argv + 6, argv + argc);
        const auto has = [&](const char* flag) { return std::find(flags.begin(), flags.end(), flag) != flags.end(); };
        const auto only = std::find(flags.begin(), flags.end(), "--only");
        const QRegularExpression pages(
            only != flags.end() && only + 1 != flags.end() ? QString::fromLocal8Bit((only + 1)->c_str()) : QString());
        try {
            return visitPages(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                              QString::fromLocal8Bit(argv[4]), std::atoi(argv[5]), has("--exports"), has("--record"),
                              pages);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "visiting the pages failed: %s\n", error.what());
            return 1;
        }
    }
    QCoreApplication app(argc, argv);
    int tenancies = Bench::kDefaultTenancies;
    int runs = kDefaultRuns;
    bool exports = true;
    QString only;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--no-exports") {
            exports = false;
        } else if (flag == "--only" && i + 1 < argc) {
            only = QString::fromLocal8Bit(argv[++i]);
        } else if ((flag == "--tenancies" || flag == "--runs") && i + 1 < argc) {
            (flag == "--tenancies" ? tenancies : runs) = std::atoi(argv[++i]);
        } else {
            return usage(argv[0]);
        }
    }
    if (tenancies < 1 || runs < 1)
        return usage(argv[0]);
    return Bench::runWithBackend([&] {
        runBenchmark(argv[0], tenancies, runs, exports, !qEnvironmentVariableIsEmpty("ULMORA_BENCH_SHOW_READS"), only);
    });
}
