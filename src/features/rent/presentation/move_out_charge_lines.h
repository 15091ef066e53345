#pragma once

#include "production/entities/late_fee.h"
#include "production/entities/other_charge.h"
#include "production/entities/payment.h"
#include "production/entities/rent_charge.h"
#include "production/entities/utility.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <optional>

// One unpaid charge shown at move-out and offered for deposit allocation.
struct MoveOutChargeLine {
    std::optional<QString> chargeId; // ledger charge id; absent only for a rent charge without one
    QString label;
    QDateTime date;                   // orders the lines
    qint64 outstandingMinorUnits = 0; // at least 1 paisa
};

// The unpaid charges of a tenancy at move-out, each list oldest first.
struct MoveOutChargeLines {
    QList<MoveOutChargeLine> rent; // other than the current cycle's and those after the move-out
    QList<MoveOutChargeLine> utility;
    QList<MoveOutChargeLine> lateFee;
    QList<MoveOutChargeLine> other;
};

// What the lines are made from: the tenancy's charges and, per kind, the allocations against them.
struct MoveOutChargeSources {
    QString tenancyId;
    // The rent charges the preview places in the current cycle (its prorated row replaces them)
    // and in cycles that begin after the move-out date (not owed, nor a late fee charged on them).
    QSet<QString> currentCycleRentChargeIds;
    QSet<QString> laterRentChargeIds;
    QList<RentCharge> rentCharges;
    QList<PaymentAllocation> rentAllocations;
    QList<UtilityCharge> utilityCharges; // the unit's bills of every tenancy
    QList<PaymentAllocation> utilityAllocations;
    QList<LateFeeCharge> lateFees;
    QList<PaymentAllocation> lateFeeAllocations;
    QList<OtherCharge> otherCharges;
    QList<PaymentAllocation> otherAllocations;
};

// The utility bills of the unit that belong to the tenancy and carry a ledger charge id.
QList<UtilityCharge> tenancyUtilityBills(const QList<UtilityCharge>& unitBills, const QString& tenancyId);

// The late fees still owed in principle: those without an adjustment.
QList<LateFeeCharge> unadjustedLateFees(const QList<LateFeeCharge>& fees);

MoveOutChargeLines buildMoveOutChargeLines(const MoveOutChargeSources& sources);

// The lines that can receive deposit: rent, utility, late-fee and other lines in that order, each
// list in its own order, keeping those with a ledger charge id.
QList<MoveOutChargeLine> eligibleAllocationLines(const MoveOutChargeLines& lines);

qint64 sumOutstanding(const QList<MoveOutChargeLine>& lines);
