// Times RentAccountingCalculator::computeTenancyBreakdowns over a synthetic portfolio held in
// memory: by default 2,000 tenants on 2,000 units with 50,000 rent charges and their
// allocations, then twice and four times that. Usage: bench_rent_accounting [scale ...]
// (default: 1 2 4). Prints the best and median time of several runs, each scale timed only after
// warm-up runs, and the peak resident memory so far. The heap is set up as the program sets it up;
// ULMORA_BENCH_DEFAULT_HEAP=1 leaves the C library's defaults.

#include "core/utils/heap_tuning.h"
#include "production/rent_accounting/rent_accounting_calculator.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QUuid>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Portfolio {
    QList<Tenant> tenants;
    QList<RentCharge> charges;
    QList<PaymentAllocation> allocations;
};

constexpr int kTenantsPerScale = 2000;
constexpr int kChargesPerScale = 50000;

// A record id as the back end makes them: a random UUID in lower-case hex.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Portfolio makePortfolio(int scale, const QDate& today)
{
    const int tenantCount = kTenantsPerScale * scale;
    const int chargeCount = kChargesPerScale * scale;
    const int chargesPerTenancy = chargeCount / tenantCount;

    Portfolio p;
    p.tenants.reserve(tenantCount);
    for (int t = 0; t < tenantCount; ++t) {
        Tenant tenant;
        tenant.id = QStringLiteral("tenant-%1").arg(t);
        tenant.fullName = QStringLiteral("Tenant %1").arg(t);
        tenant.activeTenancyId = newId();
        tenant.unitId = QStringLiteral("unit-%1").arg(t);
        tenant.unitLabel = QStringLiteral("U%1").arg(t);
        tenant.propertyId = QStringLiteral("property-%1").arg(t / 20);
        tenant.propertyName = QStringLiteral("Property %1").arg(t / 20);
        p.tenants.append(tenant);
    }

    // Monthly charges, latest due first as the back end returns them, interleaved across
    // tenancies; about a fifth unpaid, a fifth partly paid (two allocations), the rest paid.
    p.charges.reserve(chargeCount);
    p.allocations.reserve(chargeCount * 6 / 5);
    const QDate firstDue(today.year(), today.month(), 5);
    for (int month = 0; month < chargesPerTenancy; ++month) {
        const QDate due = firstDue.addMonths(-month);
        for (int t = 0; t < tenantCount; ++t) {
            RentCharge charge;
            charge.id = newId();
            charge.tenancyId = p.tenants.at(t).activeTenancyId.value();
            charge.dueDate = due;
            charge.amountMinorUnits = 1'500'000 + 100 * (t % 50);
            charge.createdAt = due.addDays(-10).startOfDay();
            const int kind = (t + month) % 5;
            charge.status = kind == 0   ? RentChargeStatus::pending
                            : kind == 1 ? RentChargeStatus::partial
                                        : RentChargeStatus::paid;
            if (kind == 1) {
                for (int part = 0; part < 2; ++part) {
                    PaymentAllocation a;
                    a.paymentId = QStringLiteral("pay-%1-%2-%3").arg(t).arg(month).arg(part);
                    a.rentChargeId = charge.id;
                    a.amountMinorUnits = charge.amountMinorUnits / 4;
                    p.allocations.append(a);
                }
            } else if (kind != 0) {
                PaymentAllocation a;
                a.paymentId = QStringLiteral("pay-%1-%2").arg(t).arg(month);
                a.rentChargeId = charge.id;
                a.amountMinorUnits = charge.amountMinorUnits;
                p.allocations.append(a);
            }
            p.charges.append(charge);
        }
    }
    return p;
}

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // KiB on Linux
}

void run(int scale)
{
    const QDateTime now(QDate(2026, 3, 15), QTime(10, 0));
    const Portfolio portfolio = makePortfolio(scale, now.date());
    const long rssAfterData = peakResidentKiB();

    constexpr int kWarmUps = 3;
    constexpr int kRuns = 15;
    std::vector<double> millis;
    qint64 checksum = 0;
    for (int i = 0; i < kWarmUps; ++i)
        (void)RentAccountingCalculator::computeTenancyBreakdowns(portfolio.allocations, now, portfolio.charges,
                                                                 portfolio.tenants);
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto breakdowns = RentAccountingCalculator::computeTenancyBreakdowns(
            portfolio.allocations, now, portfolio.charges, portfolio.tenants);
        millis.push_back(timer.nsecsElapsed() / 1e6);
        for (const auto& b : breakdowns)
            checksum += b.balanceMinorUnits;
    }
    std::sort(millis.begin(), millis.end());
    std::printf("scale %d: %lld tenants, %lld charges, %lld allocations: best %.2f ms, median %.2f ms; "
                "peak RSS %ld KiB (after building the data %ld KiB); checksum %lld\n",
                scale, static_cast<long long>(portfolio.tenants.size()),
                static_cast<long long>(portfolio.charges.size()), static_cast<long long>(portfolio.allocations.size()),
                millis.front(), millis[kRuns / 2], peakResidentKiB(), rssAfterData,
                static_cast<long long>(checksum / kRuns));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("ULMORA_BENCH_DEFAULT_HEAP"))
        tuneHeapForLargeReads(); // as the program does at start
    std::vector<int> scales;
    for (int i = 1; i < argc; ++i)
        scales.push_back(std::atoi(argv[i]));
    if (scales.empty())
        scales = {1, 2, 4};
    for (const int scale : scales) {
        if (scale < 1) {
            std::fprintf(stderr, "scale must be a whole number of at least 1\n");
            return 2;
        }
        run(scale);
    }
    return 0;
}
