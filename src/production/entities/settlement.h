#pragma once

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QtGlobal>

// What a move-out on a given date would settle (amounts in paise).
struct SettlementPreview {
    qint64 proratedCurrentCycleLiability = 0;
    QDate currentCycleDueDate;
    qint64 currentCycleRemaining = 0;
    qint64 depositBalance = 0;
    // Rent paid for days after the move-out date: what was paid toward the current cycle beyond
    // its prorated part and toward cycles that begin after the move-out. It becomes the credit.
    qint64 prorationOverpaymentMinorUnits = 0;
    // Money of the tenancy's payments that no charge received. It pays what is owed before the
    // deposit; what is left over joins the credit.
    qint64 unallocatedPaymentsMinorUnits = 0;
    // The rent charges the back end places in the current cycle, and those of cycles that begin
    // after the move-out date (not owed), by its one rule for the cycle of a charge.
    QSet<QString> currentCycleRentChargeIds;
    QSet<QString> laterRentChargeIds;
    QDate tenancyStartDate;
};

// A completed move-out settlement (amounts in paise).
struct TenancySettlement {
    QString id;
    QDate moveOutDate;
    QDateTime settledAt;
    qint64 finalRentMinorUnits = 0;
    qint64 finalUtilityMinorUnits = 0;
    qint64 finalLateFeeMinorUnits = 0;
    qint64 finalOtherMinorUnits = 0;
    qint64 depositAppliedMinorUnits = 0;
    qint64 depositRefundedMinorUnits = 0;
    qint64 tenantCreditIssuedMinorUnits = 0;
    qint64 netPositionMinorUnits = 0;
    // What the tenancy's unallocated payment money paid (0 for a settlement booked without it).
    qint64 unallocatedAppliedMinorUnits = 0;
};

struct SettlementStatementLine {
    QString category;
    QString description;
    qint64 amountMinorUnits = 0;
};
