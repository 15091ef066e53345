#include "features/rent/domain/outstanding_charge_item.h"

#include "production/rent_accounting/allocation_totals.h"

PayableChargeType payableChargeType(OutstandingChargeKind kind)
{
    switch (kind) {
    case OutstandingChargeKind::rent:
        return PayableChargeType::rent;
    case OutstandingChargeKind::utility:
        return PayableChargeType::utility;
    case OutstandingChargeKind::lateFee:
        return PayableChargeType::lateFee;
    case OutstandingChargeKind::other:
        return PayableChargeType::other;
    }
    return PayableChargeType::rent;
}

int compareOutstandingItems(const OutstandingChargeItem& a, const OutstandingChargeItem& b)
{
    if (a.date != b.date)
        return a.date < b.date ? -1 : 1;
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt ? -1 : 1;
    // Plain order of the UTF-16 code units.
    const int byId = a.chargeRefId.compare(b.chargeRefId, Qt::CaseSensitive);
    return byId < 0 ? -1 : (byId > 0 ? 1 : 0);
}

QString utilityTypeLabel(UtilityType type)
{
    return type == UtilityType::water ? QStringLiteral("Water") : QStringLiteral("Electricity");
}

namespace {

void appendIfOpen(QList<OutstandingChargeItem>& items, OutstandingChargeKind kind, const QString& id,
                  const QString& label, const QDateTime& date, const QDateTime& createdAt, qint64 open)
{
    if (open >= 1)
        items.append(OutstandingChargeItem{kind, id, label, date, createdAt, open});
}

} // namespace

QList<OutstandingChargeItem> buildOutstandingChargeItems(const OutstandingChargeSources& sources,
                                                         UtilityItemLabel utilityLabel)
{
    const AllocationTotals allocated(sources.allocations);
    QList<OutstandingChargeItem> items;

    for (const RentCharge& charge : sources.rentCharges) {
        appendIfOpen(items, OutstandingChargeKind::rent, charge.id, QStringLiteral("Rent"), charge.dueDate.startOfDay(),
                     charge.createdAt,
                     openAmountMinorUnits(charge.amountMinorUnits, allocated.forRentCharge(charge.id)));
    }
    for (const UtilityCharge& bill : sources.utilityCharges) {
        if (!bill.chargeId)
            continue;
        const QString label =
            utilityLabel == UtilityItemLabel::generic ? QStringLiteral("Utility") : utilityTypeLabel(bill.utilityType);
        appendIfOpen(items, OutstandingChargeKind::utility, bill.id, label, bill.periodEnd.startOfDay(), bill.createdAt,
                     openAmountMinorUnits(bill.totalAmountMinorUnits, allocated.forLedgerCharge(*bill.chargeId)));
    }
    for (const LateFeeCharge& fee : sources.lateFees) {
        if (fee.adjustment)
            continue;
        appendIfOpen(items, OutstandingChargeKind::lateFee, fee.id, QStringLiteral("Late fee"), fee.createdAt,
                     fee.createdAt,
                     openAmountMinorUnits(fee.amountMinorUnits, allocated.forLedgerCharge(fee.chargeId)));
    }
    for (const OtherCharge& charge : sources.otherCharges) {
        appendIfOpen(items, OutstandingChargeKind::other, charge.id, charge.description, charge.chargeDate.startOfDay(),
                     charge.createdAt,
                     openAmountMinorUnits(charge.amountMinorUnits, allocated.forLedgerCharge(charge.chargeId)));
    }
    return items;
}
