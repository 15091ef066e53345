#include "production/rent_accounting/tenancy_charges_loader.h"

#include "production/repositories/late_fee_repository.h"
#include "production/repositories/other_charge_repository.h"
#include "production/repositories/payment_allocation_repository.h"
#include "production/repositories/rent_charge_repository.h"
#include "production/repositories/utility_charge_repository.h"

#include <utility>

namespace {

QStringList rentChargeIds(const QList<RentCharge>& charges)
{
    QStringList ids;
    for (const RentCharge& charge : charges)
        ids.append(charge.id);
    return ids;
}

QStringList ledgerIds(const QList<UtilityCharge>& bills)
{
    QStringList ids;
    for (const UtilityCharge& bill : bills)
        ids.append(*bill.chargeId);
    return ids;
}

template <typename Charge>
QStringList ledgerIds(const QList<Charge>& charges)
{
    QStringList ids;
    for (const Charge& charge : charges)
        ids.append(charge.chargeId);
    return ids;
}

} // namespace

QList<PaymentAllocation> TenancyCharges::allAllocations() const
{
    return rentAllocations + utilityAllocations + lateFeeAllocations + otherAllocations;
}

TenancyChargesLoader::TenancyChargesLoader(RentChargeRepository& rentCharges, PaymentAllocationRepository& allocations,
                                           UtilityChargeRepository& utilityCharges, LateFeeRepository& lateFees,
                                           OtherChargeRepository& otherCharges)
    : m_rentCharges(rentCharges)
    , m_allocations(allocations)
    , m_utilityCharges(utilityCharges)
    , m_lateFees(lateFees)
    , m_otherCharges(otherCharges)
{
}

QCoro::Task<TenancyCharges> TenancyChargesLoader::load(QString workspaceId, QString tenancyId,
                                                       std::optional<QString> unitId,
                                                       LateFeeAllocations lateFeeAllocations)
{
    TenancyCharges charges;

    charges.rentCharges = co_await m_rentCharges.getRentCharges(workspaceId, tenancyId);
    charges.rentAllocations =
        co_await m_allocations.getAllocationsForRentCharges(workspaceId, rentChargeIds(charges.rentCharges));

    // Bills of earlier tenancies of the unit and bills outside the ledger of charges are left out.
    if (unitId)
        charges.utilityCharges =
            tenancyUtilityBills(co_await m_utilityCharges.getCharges(workspaceId, unitId), tenancyId);
    charges.utilityAllocations =
        co_await m_allocations.getAllocationsForCharges(workspaceId, ledgerIds(charges.utilityCharges));

    charges.lateFees = co_await m_lateFees.getCharges(workspaceId, tenancyId);
    const QList<LateFeeCharge> feesRead =
        lateFeeAllocations == LateFeeAllocations::everyFee ? charges.lateFees : unadjustedLateFees(charges.lateFees);
    charges.lateFeeAllocations = co_await m_allocations.getAllocationsForCharges(workspaceId, ledgerIds(feesRead));

    charges.otherCharges = co_await m_otherCharges.getCharges(workspaceId, tenancyId);
    charges.otherAllocations =
        co_await m_allocations.getAllocationsForCharges(workspaceId, ledgerIds(charges.otherCharges));

    co_return charges;
}

QList<UtilityCharge> tenancyUtilityBills(const QList<UtilityCharge>& unitBills, const QString& tenancyId)
{
    QList<UtilityCharge> kept;
    for (const UtilityCharge& bill : unitBills) {
        if (bill.tenancyId == tenancyId && bill.chargeId)
            kept.append(bill);
    }
    return kept;
}

QList<LateFeeCharge> unadjustedLateFees(const QList<LateFeeCharge>& fees)
{
    QList<LateFeeCharge> kept;
    for (const LateFeeCharge& fee : fees) {
        if (!fee.adjustment)
            kept.append(fee);
    }
    return kept;
}
