#include "features/rent/domain/tenancy_due_statement.h"

#include "production/rent_accounting/allocation_totals.h"

TenancyDueStatement computeTenancyDue(const QList<PaymentAllocation>& allocations, const QDateTime& asOf,
                                      const QList<LateFeeCharge>& lateFees, const QList<OtherCharge>& otherCharges,
                                      const QList<RentCharge>& rentCharges, const QList<UtilityCharge>& utilityCharges,
                                      const Tenant& tenant)
{
    const AllocationTotals allocated(allocations);
    TenancyDueStatement statement;
    statement.tenantName = tenant.fullName;
    statement.propertyName = tenant.propertyName;
    statement.unitLabel = tenant.unitLabel;
    statement.asOf = asOf;

    for (const RentCharge& charge : rentCharges) {
        const qint64 open = openAmountMinorUnits(charge.amountMinorUnits, allocated.forRentCharge(charge.id));
        statement.rentDueMinorUnits += open;
        if (open > 0 && charge.effectiveStatusAt(asOf) == RentChargeStatus::overdue)
            statement.overdueRentMinorUnits += open;
    }
    for (const UtilityCharge& bill : utilityCharges) {
        if (bill.chargeId)
            statement.utilitiesDueMinorUnits +=
                openAmountMinorUnits(bill.totalAmountMinorUnits, allocated.forLedgerCharge(*bill.chargeId));
    }
    for (const LateFeeCharge& fee : lateFees) {
        if (!fee.adjustment)
            statement.lateFeesDueMinorUnits +=
                openAmountMinorUnits(fee.amountMinorUnits, allocated.forLedgerCharge(fee.chargeId));
    }
    for (const OtherCharge& charge : otherCharges)
        statement.otherChargesDueMinorUnits +=
            openAmountMinorUnits(charge.amountMinorUnits, allocated.forLedgerCharge(charge.chargeId));
    return statement;
}
