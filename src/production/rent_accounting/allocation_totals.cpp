/*
 * Adds up allocation amounts in one pass, into one hash per kind of charge id; an allocation that
 * carries both ids counts in both sums, not split between them.
 */
#include "production/rent_accounting/allocation_totals.h"

AllocationTotals::AllocationTotals(const QList<PaymentAllocation>& allocations, Keys keys)
{
    m_byRentCharge.reserve(allocations.size());
    if (keys == Keys::rentAndLedger)
        m_byLedgerCharge.reserve(allocations.size());
    for (const PaymentAllocation& allocation : allocations) {
        if (allocation.rentChargeId)
            m_byRentCharge[*allocation.rentChargeId] += allocation.amountMinorUnits;
        if (keys == Keys::rentAndLedger && allocation.chargeId)
            m_byLedgerCharge[*allocation.chargeId] += allocation.amountMinorUnits;
    }
}
