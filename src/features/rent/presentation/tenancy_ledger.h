#pragma once

#include "features/rent/domain/outstanding_charge_item.h"
#include "production/entities/late_fee.h"
#include "production/entities/other_charge.h"
#include "production/entities/payment.h"
#include "production/entities/rent_charge.h"
#include "production/entities/utility.h"
#include "production/rent_accounting/allocation_totals.h"

#include <QList>
#include <QString>

#include <optional>

// What the ledger page of one tenancy read, and what is still open on it.
struct TenancyLedger {
    QList<RentCharge> rentCharges;       // due date ascending
    QList<Payment> payments;             // paid-at descending
    QList<UtilityCharge> utilityCharges; // this tenancy's bills with a ledger charge id
    std::optional<LateFeeRule> rule;
    QList<LateFeeCharge> lateFees;        // newest created first
    QList<OtherCharge> otherCharges;      // latest charge date first
    QList<PaymentAllocation> allocations; // rent, utility, late-fee, then other allocations
    AllocationTotals allocated{QList<PaymentAllocation>()};

    // What is still owed on one charge (0 below one paisa).
    qint64 outstandingFor(const RentCharge& charge) const;
    qint64 lateFeesOutstandingMinorUnits() const;
    // The open charges offered to the payment dialog: rent, utility, late-fee and other items.
    QList<OutstandingChargeItem> outstandingItems() const;
};
