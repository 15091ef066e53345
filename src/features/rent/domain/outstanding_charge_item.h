#pragma once

#include "production/entities/enumerations.h"
#include "production/entities/late_fee.h"
#include "production/entities/other_charge.h"
#include "production/entities/payment.h"
#include "production/entities/rent_charge.h"
#include "production/entities/utility.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

// The kinds of open charge, in the order of PayableChargeType, onto which they map one to one.
enum class OutstandingChargeKind { rent, utility, lateFee, other };

PayableChargeType payableChargeType(OutstandingChargeKind kind);

// One open charge of a tenancy as offered for payment or deposit allocation.
struct OutstandingChargeItem {
    OutstandingChargeKind kind = OutstandingChargeKind::rent;
    QString chargeRefId;              // the id of the charge's own row
    QString label;                    // what the dialog shows for the charge
    QDateTime date;                   // the charge's date
    QDateTime createdAt;              // when the charge row was created
    qint64 outstandingMinorUnits = 0; // still owed, at least 1 paisa
};

// Three-way order, oldest first: date, then created-at (both as moments), then the charge
// ref id in plain text order. Negative, zero or positive.
int compareOutstandingItems(const OutstandingChargeItem& a, const OutstandingChargeItem& b);

// The lists of one tenancy from which its open items are made, and the allocations against them.
struct OutstandingChargeSources {
    QList<RentCharge> rentCharges;
    QList<UtilityCharge> utilityCharges;
    QList<LateFeeCharge> lateFees;
    QList<OtherCharge> otherCharges;
    QList<PaymentAllocation> allocations;
};

// How a utility item is labelled: by its utility ("Electricity", "Water") or as "Utility".
enum class UtilityItemLabel { byUtilityType, generic };

// The open items of a tenancy: rent items first, then utility, late-fee and other items, each
// group in the order of its source list. A charge paid in full or over-allocated yields no item;
// a utility bill without a ledger charge id and a late fee with any adjustment are never owed.
QList<OutstandingChargeItem> buildOutstandingChargeItems(const OutstandingChargeSources& sources,
                                                         UtilityItemLabel utilityLabel);

// "Electricity" or "Water".
QString utilityTypeLabel(UtilityType type);
