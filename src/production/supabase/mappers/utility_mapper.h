#pragma once

#include "production/entities/utility.h"

#include <QDate>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

UtilityConfig utilityConfigFromRow(const nlohmann::ordered_json& row);

// Readings arrive as decimal numbers and are kept as thousandths of a unit; a missing `status`
// gives no status.
UtilityCharge utilityChargeFromRow(const nlohmann::ordered_json& row);

// The editable settings of a unit's utility, as written on update and insert.
struct UtilityConfigValues {
    UtilityBillingMode billingMode = UtilityBillingMode::metered;
    std::optional<QString> meterNumber;
    std::optional<qint64> defaultRateMinorUnits;
    std::optional<qint64> defaultFixedChargeMinorUnits;
    std::optional<QDate> autoBillStartDate;
};

// Keys `billing_mode`, `meter_number`, `default_rate_minor_units`,
// `default_fixed_charge_minor_units`, `auto_bill_start_date`; absent values as null.
nlohmann::ordered_json utilityConfigToUpdateRow(const UtilityConfigValues& values);

// `utility_type`, then the keys of the update row.
nlohmann::ordered_json utilityConfigToInsertRow(UtilityType utilityType, const UtilityConfigValues& values);

// One utility bill as entered, before the back end stores it.
struct UtilityBillValues {
    UtilityType utilityType = UtilityType::electricity;
    UtilityBillingMode billingMode = UtilityBillingMode::metered;
    QDate periodStart;
    QDate periodEnd;
    std::optional<qint64> previousReadingMilliUnits;
    std::optional<qint64> currentReadingMilliUnits;
    std::optional<qint64> rateMinorUnits;
    std::optional<qint64> fixedChargeMinorUnits;
    qint64 totalAmountMinorUnits = 0;
};

// Parameters of `create_utility_charge`, readings as decimal texts; absent values as null.
nlohmann::ordered_json utilityChargeToRpcParams(const UtilityBillValues& bill, const QString& unitId,
                                                const std::optional<QString>& tenancyId, const QString& workspaceId);
