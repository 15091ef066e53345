#pragma once

#include "production/entities/enumerations.h"
#include "production/entities/utility.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// What the utility configuration dialog hands to its opener: every setting but the utility type,
// amounts in paise; an absent value is stored as none.
struct UtilityConfigSubmission {
    UtilityBillingMode billingMode = UtilityBillingMode::metered;
    std::optional<QString> meterNumber;
    std::optional<qint64> defaultRateMinorUnits;
    std::optional<qint64> defaultFixedChargeMinorUnits;
    std::optional<QDate> autoBillStartDate;
};

// Creates or updates the configuration and gives the stored row; throws UtilityConfigFailure with
// the sentence to show.
using UtilityConfigSubmit = std::function<QCoro::Task<UtilityConfig>(UtilityConfigSubmission)>;
