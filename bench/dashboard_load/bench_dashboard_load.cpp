// Starts a throw-away local back end that caps its answers at the hosted default of 1,000 rows
// (ULMORA_TEST_MAX_ROWS sets another cap, 0 none), seeds one workspace of N tenancies (2,000 unless
// --tenancies says otherwise), each with 25 rent charges and their payments (dashboard_seed.sql), then
// measures
//   1. each read of RentAccountingLoader::loadDashboardData through a signed-in client, beside the
//      same read sent straight to the database over libpq (the service's SQL for the whole list, as
//      the same user with the same claims);
//   2. loadDashboardData: median and max of a few runs after one warm-up, against the median of the
//      same reads over libpq, and the process's peak resident memory;
//   3. the first load of a program just started against that back end, now warm: a new process of
//      this benchmark signs in and loads once, a few times over;
//   4. RentAccountingCalculator::computeTenancyBreakdowns on the loaded lists, doubled.
// The heap is set up as the program sets it up; ULMORA_BENCH_DEFAULT_HEAP=1 leaves the C library's
// defaults, to see what that setting is worth.
#include "platform/clock/clock.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/rent_accounting/rent_accounting_calculator.h"
#include "production/rent_accounting/rent_accounting_loader.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"

#include "bench_common.h"
#include "direct_reads.h"
#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"
#include "support/local_backend.h"
#include "support/rent_accounting_reads.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using Bench::median;
using Bench::millisecondsSince;
using Bench::peakResidentKiB;
using Bench::SteadyClock;

namespace {

constexpr int kRuns = 5;
// The seeded charges run from December 2024 to December 2026; judged in the middle of the last month.
const QDateTime kNow(QDate(2026, 12, 15), QTime(12, 0));

// The lists again, with every id suffixed, appended: the same portfolio twice over.
template <typename T, typename Rename>
QList<T> doubled(const QList<T>& rows, Rename rename)
{
    QList<T> result = rows;
    for (T row : rows) {
        rename(row);
        result.append(std::move(row));
    }
    return result;
}

// The reads of the dashboard's load as the repositories send them, each for its whole list. The
// allocations of this many charges are one list too long for a request, so they are read as the
// workspace's allocations.
std::vector<DirectReads::Read> dashboardReads(const QString& workspaceId)
{
    const std::string workspace = "eq." + workspaceId.toStdString();
    return {
        {"properties",
         {{"select", SupabasePropertyRepository::kSelection},
          {"workspace_id", workspace},
          {"archived_at", "is.null"},
          {"order", "created_at.desc.nullslast"}}},
        {"tenants",
         {{"select", SupabaseTenantRepository::kSelection},
          {"workspace_id", workspace},
          {"archived_at", "is.null"},
          {"order", "created_at.desc.nullslast"}}},
        {"rent_charges", {{"select", "*"}, {"workspace_id", workspace}, {"order", "due_date.desc.nullslast"}}},
        {"payment_allocations", {{"select", "*"}, {"workspace_id", workspace}}},
        {"tenancies", {{"select", "*"}, {"workspace_id", workspace}, {"order", "created_at.desc.nullslast"}}},
        {"payments",
         {{"select", "*"},
          {"workspace_id", workspace},
          {"order", "paid_at.desc.nullslast,id.desc.nullslast"},
          {"limit", "5"}}},
    };
}

// In a process of its own: signs in as `email` and loads the dashboard of `workspaceId` once.
int firstLoadOfNewProcess(const QString& email, const QString& workspaceId)
{
    const std::unique_ptr<SupabaseClient> client = LiveSignIn::clientOf(email);
    RentAccountingReads reads(*client);
    const auto start = SteadyClock::now();
    awaitTask(reads.loader.loadDashboardData(workspaceId), std::chrono::minutes(5));
    std::printf("%.0f\n", millisecondsSince(start));
    return 0;
}

// The first loads of a few new processes, one after another, as the program's first load after it
// starts; the back end has served the loads before.
void measureFirstLoads(const char* self, const LedgerSeed::Owner& owner)
{
    std::vector<double> firstMs;
    for (int i = 0; i < kRuns; ++i) {
        const std::string command = std::string("'") + self + "' --first-load '" + owner.email.toStdString() + "' '" +
                                    owner.workspaceId.toStdString() + "'";
        FILE* child = popen(command.c_str(), "r");
        char line[64] = {};
        const bool read = child && std::fgets(line, sizeof line, child);
        if (!child || pclose(child) != 0 || !read)
            throw std::runtime_error("a first-load process failed");
        firstMs.push_back(std::atof(line));
    }
    std::printf("first load of a new process: median %.0f ms, max %.0f ms over %d processes\n", median(firstMs),
                *std::max_element(firstMs.begin(), firstMs.end()), kRuns);
}

void measureCalculator(RentAccountingReads& reads, const LedgerSeed::Owner& owner)
{
    // The calculator alone, on twice the rows the loader reads.
    const QList<Tenant> tenantRows = awaitTask(reads.tenants.getTenants(owner.workspaceId));
    const QList<RentCharge> chargeRows = awaitTask(reads.rentCharges.getRentCharges(owner.workspaceId));
    QStringList chargeIds;
    for (const RentCharge& charge : chargeRows)
        chargeIds.append(charge.id);
    const QList<PaymentAllocation> allocationRows = awaitTask(
        reads.allocations.getAllocationsForRentCharges(owner.workspaceId, chargeIds), std::chrono::minutes(5));
    const QString suffix = QStringLiteral("-2");
    const QList<Tenant> tenants2 = doubled(tenantRows, [&](Tenant& t) {
        t.id += suffix;
        if (t.activeTenancyId)
            *t.activeTenancyId += suffix;
    });
    const QList<RentCharge> charges2 = doubled(chargeRows, [&](RentCharge& c) {
        c.id += suffix;
        c.tenancyId += suffix;
    });
    const QList<PaymentAllocation> allocations2 = doubled(allocationRows, [&](PaymentAllocation& a) {
        a.paymentId += suffix;
        if (a.rentChargeId)
            *a.rentChargeId += suffix;
    });
    std::vector<double> computeMs;
    qsizetype breakdownCount = 0;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = SteadyClock::now();
        breakdownCount =
            RentAccountingCalculator::computeTenancyBreakdowns(allocations2, kNow, charges2, tenants2).size();
        computeMs.push_back(millisecondsSince(start));
    }
    std::printf("computeTenancyBreakdowns on %lld tenants, %lld charges, %lld allocations (%lld breakdowns):\n"
                "                       median %.0f ms, max %.0f ms over %d runs\n",
                static_cast<long long>(tenants2.size()), static_cast<long long>(charges2.size()),
                static_cast<long long>(allocations2.size()), static_cast<long long>(breakdownCount), median(computeMs),
                *std::max_element(computeMs.begin(), computeMs.end()), kRuns);
}

void runBenchmark(const char* self, int tenancies)
{
    Bench::printAnswerCap();
    Bench::SeededWorkspace seeded = Bench::seedWorkspace(QStringLiteral("dashboard-bench"), tenancies);
    const LedgerSeed::Owner& owner = seeded.owner;
    std::printf("seeded in %.1f s: %d properties, %d units, tenants and active tenancies, %d rent charges with\n"
                "  their ledger charges, %d payments with one allocation each\n",
                seeded.seedMs / 1000.0, (tenancies + 9) / 10, tenancies, tenancies * 25,
                tenancies * 24 + tenancies / 2);

    RentAccountingReads reads(*owner.client);
    DirectReads direct(LocalBackend::databaseUrl().toStdString(),
                       owner.client->auth().currentSession()->accessToken.toStdString());
    const std::vector<DirectReads::Read> sameReads = dashboardReads(owner.workspaceId);

    const long rssBefore = peakResidentKiB();
    const auto warmStart = SteadyClock::now();
    DashboardData data = awaitTask(reads.loader.loadDashboardData(owner.workspaceId), std::chrono::minutes(5));
    std::printf(
        "warm-up %.0f ms: %d units, due this month %lld, overdue %lld, %lld attention items, %lld recent payments\n",
        millisecondsSince(warmStart), data.summary.totalUnits, static_cast<long long>(data.summary.dueThisMonth),
        static_cast<long long>(data.summary.overdueOutstanding), static_cast<long long>(data.attention.size()),
        static_cast<long long>(data.recentPayments.size()));
    direct.run(sameReads); // warms the same pages of the database

    // Each read of the load on its own, in the loader's order, beside the same read over libpq.
    {
        const std::vector<DirectReads::Timed> alone = direct.run(sameReads);
        std::size_t next = 0;
        auto timed = [&](const char* what, auto task) {
            const auto start = SteadyClock::now();
            const double processorStart = Bench::threadProcessorMs();
            const auto rows = awaitTask(std::move(task), std::chrono::minutes(5));
            const double ms = millisecondsSince(start);
            const double processorMs = Bench::threadProcessorMs() - processorStart;
            const DirectReads::Timed& same = alone.at(next++);
            std::printf("  %-30s %7lld rows %7.0f ms (%5.0f ms working)   libpq %7ld rows %7.0f ms\n", what,
                        static_cast<long long>(rows.size()), ms, processorMs, same.rows, same.time.count());
            return rows;
        };
        timed("getProperties", reads.properties.getProperties(owner.workspaceId));
        timed("getTenants", reads.tenants.getTenants(owner.workspaceId));
        const QList<RentCharge> charges = timed("getRentCharges", reads.rentCharges.getRentCharges(owner.workspaceId));
        QStringList ids;
        for (const RentCharge& charge : charges)
            ids.append(charge.id);
        timed("getAllocationsForRentCharges", reads.allocations.getAllocationsForRentCharges(owner.workspaceId, ids));
        timed("getTenancies", reads.tenancies.getTenancies(owner.workspaceId));
        timed("getLatestPayments", reads.payments.getLatestPayments(owner.workspaceId, 5));
    }

    std::vector<double> loadMs;
    std::vector<double> processorMs;
    std::vector<double> directMs;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = SteadyClock::now();
        const double processorStart = Bench::threadProcessorMs();
        data = awaitTask(reads.loader.loadDashboardData(owner.workspaceId), std::chrono::minutes(5));
        loadMs.push_back(millisecondsSince(start));
        processorMs.push_back(Bench::threadProcessorMs() - processorStart);
        double total = 0;
        for (const DirectReads::Timed& read : direct.run(sameReads))
            total += read.time.count();
        directMs.push_back(total);
    }
    const double loadMedian = median(loadMs);
    const double directMedian = median(directMs);
    std::printf(
        "loadDashboardData    : median %.0f ms, max %.0f ms over %d runs; the program's thread worked %.0f ms of it\n",
        loadMedian, *std::max_element(loadMs.begin(), loadMs.end()), kRuns, median(processorMs));
    std::printf("same reads over libpq: median %.0f ms; the load takes %.2fx that (goal: at most 1.5x)\n", directMedian,
                loadMedian / directMedian);
    std::printf("peak resident memory : %.1f MiB (%.1f MiB before the first load)\n", peakResidentKiB() / 1024.0,
                rssBefore / 1024.0);
    measureFirstLoads(self, owner);
    measureCalculator(reads, owner);
    std::printf("peak resident memory : %.1f MiB at the end\n", peakResidentKiB() / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    Bench::startLikeTheProgram();
    QCoreApplication app(argc, argv);
    const ClockOverride clock = ClockOverride::frozenAt(kNow);
    if (argc == 4 && std::string(argv[1]) == "--first-load") {
        try {
            return firstLoadOfNewProcess(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "first load failed: %s\n", error.what());
            return 1;
        }
    }
    // ULMORA_BENCH_HOLD=1 keeps the seeded back end up until a line is read, to look at it by hand.
    const auto holdWhenAsked = [] {
        if (qEnvironmentVariableIsSet("ULMORA_BENCH_HOLD")) {
            std::printf("back end kept up (settings in %s); press Enter to stop it\n", ULMORA_BENCH_ENV_FILE);
            std::getchar();
        }
    };
    return Bench::runWithTenancies(
        argc, argv, [&](int tenancies) { runBenchmark(argv[0], tenancies); }, holdWhenAsked);
}
