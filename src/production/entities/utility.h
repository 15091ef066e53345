#pragma once

#include "production/entities/enumerations.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

// A unit's set-up for one utility.
struct UtilityConfig {
    QString id;
    UtilityType utilityType = UtilityType::electricity;
    UtilityBillingMode billingMode = UtilityBillingMode::metered;
    std::optional<QString> meterNumber;
    std::optional<qint64> defaultRateMinorUnits; // paise per unit
    std::optional<qint64> defaultFixedChargeMinorUnits;
    std::optional<QDate> autoBillStartDate;
};

// The settings of a unit's utility that its form edits: every one but the utility type, amounts in
// paise; an absent value is stored as none.
struct UtilityConfigSettings {
    UtilityBillingMode billingMode = UtilityBillingMode::metered;
    std::optional<QString> meterNumber;
    std::optional<qint64> defaultRateMinorUnits;
    std::optional<qint64> defaultFixedChargeMinorUnits;
    std::optional<QDate> autoBillStartDate;
};

// A bill's period, readings and amounts as entered, before the back end stores it: readings in
// thousandths of a unit, amounts in paise. A fixed bill has no readings and no rate.
struct UtilityBillFigures {
    QDate periodStart;
    QDate periodEnd;
    std::optional<qint64> previousReadingMilliUnits;
    std::optional<qint64> currentReadingMilliUnits;
    std::optional<qint64> rateMinorUnits;
    std::optional<qint64> fixedChargeMinorUnits;
    qint64 totalAmountMinorUnits = 0;
};

// A utility bill.
struct UtilityCharge {
    QString id;
    QString unitId;
    std::optional<QString> tenancyId;
    UtilityType utilityType = UtilityType::electricity;
    UtilityBillingMode billingMode = UtilityBillingMode::metered;
    QDate periodStart;
    QDate periodEnd;
    std::optional<qint64> previousReadingMilliUnits;
    std::optional<qint64> currentReadingMilliUnits;
    std::optional<qint64> rateMinorUnits; // paise per unit
    std::optional<qint64> fixedChargeMinorUnits;
    qint64 totalAmountMinorUnits = 0;
    std::optional<UtilityChargeStatus> status;
    std::optional<QString> chargeId;
    QDateTime createdAt;
    std::optional<QString> meterNumberSnapshot;
};
