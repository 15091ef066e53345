#include "features/rent/presentation/tenancy_ledger.h"

qint64 TenancyLedger::outstandingFor(const RentCharge& charge) const
{
    return openAmountMinorUnits(charge.amountMinorUnits, allocated.forRentCharge(charge.id));
}

qint64 TenancyLedger::lateFeesOutstandingMinorUnits() const
{
    qint64 sum = 0;
    for (const LateFeeCharge& fee : lateFees) {
        if (!fee.adjustment)
            sum += openAmountMinorUnits(fee.amountMinorUnits, allocated.forLedgerCharge(fee.chargeId));
    }
    return sum;
}

QList<OutstandingChargeItem> TenancyLedger::outstandingItems() const
{
    OutstandingChargeSources sources;
    sources.rentCharges = rentCharges;
    sources.utilityCharges = utilityCharges;
    sources.lateFees = lateFees;
    sources.otherCharges = otherCharges;
    sources.allocations = allocations;
    return buildOutstandingChargeItems(sources, UtilityItemLabel::byUtilityType);
}
