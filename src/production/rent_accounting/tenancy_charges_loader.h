#pragma once

#include "production/entities/late_fee.h"
#include "production/entities/other_charge.h"
#include "production/entities/payment.h"
#include "production/entities/rent_charge.h"
#include "production/entities/utility.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class LateFeeRepository;
class OtherChargeRepository;
class PaymentAllocationRepository;
class RentChargeRepository;
class UtilityChargeRepository;

// The charges of one tenancy, each kind with the payment allocations read against it.
struct TenancyCharges {
    QList<RentCharge> rentCharges;
    QList<PaymentAllocation> rentAllocations;
    QList<UtilityCharge> utilityCharges; // the unit's bills of this tenancy that carry a ledger charge id
    QList<PaymentAllocation> utilityAllocations;
    QList<LateFeeCharge> lateFees;
    QList<PaymentAllocation> lateFeeAllocations;
    QList<OtherCharge> otherCharges;
    QList<PaymentAllocation> otherAllocations;

    // The rent, utility, late-fee and other allocations, in that order.
    QList<PaymentAllocation> allAllocations() const;
};

// Whose allocations a load reads among the late fees: every fee's, or only those of the fees
// without an adjustment (an adjusted fee is never owed).
enum class LateFeeAllocations { everyFee, unadjustedFees };

// Reads a tenancy's charges and the allocations against them: rent charges, the unit's utility
// bills of the tenancy, late fees and other charges, each list followed by its allocations. The
// requests run one after another. The repositories must outlive the loader; a repository's failure
// passes out unchanged.
class TenancyChargesLoader {
public:
    TenancyChargesLoader(RentChargeRepository& rentCharges, PaymentAllocationRepository& allocations,
                         UtilityChargeRepository& utilityCharges, LateFeeRepository& lateFees,
                         OtherChargeRepository& otherCharges);

    // `unitId` is the unit whose bills are read; without one the tenancy has no bills.
    QCoro::Task<TenancyCharges> load(QString workspaceId, QString tenancyId, std::optional<QString> unitId,
                                     LateFeeAllocations lateFeeAllocations);

private:
    RentChargeRepository& m_rentCharges;
    PaymentAllocationRepository& m_allocations;
    UtilityChargeRepository& m_utilityCharges;
    LateFeeRepository& m_lateFees;
    OtherChargeRepository& m_otherCharges;
};

// The utility bills of the unit that belong to the tenancy and carry a ledger charge id.
QList<UtilityCharge> tenancyUtilityBills(const QList<UtilityCharge>& unitBills, const QString& tenancyId);

// The late fees still owed in principle: those without an adjustment.
QList<LateFeeCharge> unadjustedLateFees(const QList<LateFeeCharge>& fees);
