#pragma once

#include "production/rent_accounting/tenancy_charges_loader.h"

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
// Of the utility bills given, only the tenancy's with a ledger charge id make lines; of the late
// fees, only those without an adjustment.
struct MoveOutChargeSources : TenancyCharges {
    QString tenancyId;
    // The rent charges the preview places in the current cycle (its prorated row replaces them)
    // and in cycles that begin after the move-out date (not owed, nor a late fee charged on them).
    QSet<QString> currentCycleRentChargeIds;
    QSet<QString> laterRentChargeIds;
};

MoveOutChargeLines buildMoveOutChargeLines(const MoveOutChargeSources& sources);

// The lines that can receive deposit: rent, utility, late-fee and other lines in that order, each
// list in its own order, keeping those with a ledger charge id.
QList<MoveOutChargeLine> eligibleAllocationLines(const MoveOutChargeLines& lines);

qint64 sumOutstanding(const QList<MoveOutChargeLine>& lines);
