#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// What a move-out on a given date would settle (amounts in paise).
struct SettlementPreview {
    qint64 proratedCurrentCycleLiability = 0;
    QDate currentCycleDueDate;
    qint64 currentCycleRemaining = 0;
    qint64 depositBalance = 0;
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
};

struct SettlementStatementLine {
    QString category;
    QString description;
    qint64 amountMinorUnits = 0;
};
