#include "features/rent/presentation/tenancy_ledger.h"

#include "features/rent/presentation/tenancy_ledger_repositories.h"
#include "platform/ui/page.h"

#include <algorithm>

namespace {

QStringList ledgerIds(const QList<UtilityCharge>& bills)
{
    QStringList ids;
    for (const UtilityCharge& bill : bills) {
        if (bill.chargeId)
            ids << *bill.chargeId;
    }
    return ids;
}

template <typename Charge>
QStringList ledgerIds(const QList<Charge>& charges)
{
    QStringList ids;
    for (const Charge& charge : charges)
        ids << charge.chargeId;
    return ids;
}

} // namespace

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

ScopedTask<TenancyLedger> readTenancyLedger([[maybe_unused]] Page* page, std::shared_ptr<TenancyLedgerRepositories> repos,
                                            QString workspaceId, QString tenancyId, QString unitId)
{
    TenancyLedger ledger;
    QList<RentCharge> rentCharges = co_await repos->rentCharges.getRentCharges(workspaceId, tenancyId);
    QList<Payment> payments = co_await repos->payments.getPayments(workspaceId, tenancyId);
    QStringList rentIds;
    for (const RentCharge& charge : rentCharges)
        rentIds << charge.id;
    const QList<PaymentAllocation> rentAllocations = co_await repos->allocations.getAllocationsForRentCharges(rentIds);

    // Bills of earlier tenancies of the unit and bills outside the ledger of charges are left out.
    const QList<UtilityCharge> unitBills = co_await repos->utilityCharges.getCharges(workspaceId, unitId);
    for (const UtilityCharge& bill : unitBills) {
        if (bill.tenancyId == tenancyId && bill.chargeId)
            ledger.utilityCharges.append(bill);
    }
    const QList<PaymentAllocation> utilityAllocations =
        co_await repos->allocations.getAllocationsForCharges(ledgerIds(ledger.utilityCharges));

    ledger.rule = co_await repos->lateFees.getRule(tenancyId);
    ledger.lateFees = co_await repos->lateFees.getCharges(workspaceId, tenancyId);
    const QList<PaymentAllocation> lateFeeAllocations =
        co_await repos->allocations.getAllocationsForCharges(ledgerIds(ledger.lateFees));

    ledger.otherCharges = co_await repos->otherCharges.getCharges(workspaceId, tenancyId);
    const QList<PaymentAllocation> otherAllocations =
        co_await repos->allocations.getAllocationsForCharges(ledgerIds(ledger.otherCharges));

    std::stable_sort(rentCharges.begin(), rentCharges.end(),
                     [](const RentCharge& a, const RentCharge& b) { return a.dueDate < b.dueDate; });
    std::stable_sort(payments.begin(), payments.end(),
                     [](const Payment& a, const Payment& b) { return a.paidAt > b.paidAt; });
    ledger.rentCharges = std::move(rentCharges);
    ledger.payments = std::move(payments);
    ledger.allocations = rentAllocations + utilityAllocations + lateFeeAllocations + otherAllocations;
    ledger.allocated = AllocationTotals(ledger.allocations);
    co_return ledger;
}
