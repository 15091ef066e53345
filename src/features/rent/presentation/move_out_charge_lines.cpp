#include "features/rent/presentation/move_out_charge_lines.h"

#include "core/utils/short_date.h"
#include "production/rent_accounting/allocation_totals.h"

#include <QSet>

#include <algorithm>

namespace {

QDateTime atMidnight(const QDate& date)
{
    return QDateTime(date, QTime(0, 0));
}

void sortOldestFirst(QList<MoveOutChargeLine>& lines)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [](const MoveOutChargeLine& a, const MoveOutChargeLine& b) { return a.date < b.date; });
}

// Appends a line when at least one paisa of the charge is still owed.
void addIfOwed(QList<MoveOutChargeLine>& lines, std::optional<QString> chargeId, QString label, QDateTime date,
               qint64 amount, qint64 allocated)
{
    const qint64 outstanding = openAmountMinorUnits(amount, allocated);
    if (outstanding >= 1)
        lines.append({std::move(chargeId), std::move(label), std::move(date), outstanding});
}

} // namespace

MoveOutChargeLines buildMoveOutChargeLines(const MoveOutChargeSources& sources)
{
    MoveOutChargeLines lines;

    const AllocationTotals rentPaid(sources.rentAllocations, AllocationTotals::Keys::rentOnly);
    for (const RentCharge& charge : sources.rentCharges) {
        if (sources.currentCycleRentChargeIds.contains(charge.id) || sources.laterRentChargeIds.contains(charge.id))
            continue;
        addIfOwed(lines.rent, charge.chargeId, QStringLiteral("Rent due ") + formatShortDate(charge.dueDate),
                  atMidnight(charge.dueDate), charge.amountMinorUnits, rentPaid.forRentCharge(charge.id));
    }

    const AllocationTotals utilityPaid(sources.utilityAllocations);
    for (const UtilityCharge& bill : tenancyUtilityBills(sources.utilityCharges, sources.tenancyId)) {
        const QString kind =
            bill.utilityType == UtilityType::water ? QStringLiteral("Water") : QStringLiteral("Electricity");
        addIfOwed(lines.utility, bill.chargeId, kind + QStringLiteral(" — ") + formatShortDate(bill.periodEnd),
                  atMidnight(bill.periodEnd), bill.totalAmountMinorUnits, utilityPaid.forLedgerCharge(*bill.chargeId));
    }

    const AllocationTotals lateFeePaid(sources.lateFeeAllocations);
    for (const LateFeeCharge& fee : unadjustedLateFees(sources.lateFees)) {
        if (sources.laterRentChargeIds.contains(fee.sourceRentChargeId))
            continue;
        addIfOwed(lines.lateFee, fee.chargeId, QStringLiteral("Late fee — ") + formatShortDate(fee.createdAt.date()),
                  fee.createdAt, fee.amountMinorUnits, lateFeePaid.forLedgerCharge(fee.chargeId));
    }

    const AllocationTotals otherPaid(sources.otherAllocations);
    for (const OtherCharge& charge : sources.otherCharges) {
        addIfOwed(lines.other, charge.chargeId, charge.description, atMidnight(charge.chargeDate),
                  charge.amountMinorUnits, otherPaid.forLedgerCharge(charge.chargeId));
    }

    sortOldestFirst(lines.rent);
    sortOldestFirst(lines.utility);
    sortOldestFirst(lines.lateFee);
    sortOldestFirst(lines.other);
    return lines;
}

QList<MoveOutChargeLine> eligibleAllocationLines(const MoveOutChargeLines& lines)
{
    QList<MoveOutChargeLine> eligible;
    for (const QList<MoveOutChargeLine>* group : {&lines.rent, &lines.utility, &lines.lateFee, &lines.other}) {
        for (const MoveOutChargeLine& line : *group) {
            if (line.chargeId)
                eligible.append(line);
        }
    }
    return eligible;
}

qint64 sumOutstanding(const QList<MoveOutChargeLine>& lines)
{
    qint64 total = 0;
    for (const MoveOutChargeLine& line : lines)
        total += line.outstandingMinorUnits;
    return total;
}
