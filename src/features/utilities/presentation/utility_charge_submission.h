#pragma once

#include "production/entities/utility.h"

#include <QDate>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// What the bill dialog and the quick meter reading page hand to their opener to store a bill:
// readings in thousandths of a unit, amounts in paise. A fixed bill has no readings and no rate.
struct UtilityChargeSubmission {
    QDate periodStart;
    QDate periodEnd;
    std::optional<qint64> previousReadingMilliUnits;
    std::optional<qint64> currentReadingMilliUnits;
    std::optional<qint64> rateMinorUnits;
    std::optional<qint64> fixedChargeMinorUnits;
    qint64 totalAmountMinorUnits = 0;
};

// Stores the bill and gives the stored row; throws UtilityChargeFailure with the sentence to show.
using UtilityChargeSubmit = std::function<QCoro::Task<UtilityCharge>(UtilityChargeSubmission)>;
