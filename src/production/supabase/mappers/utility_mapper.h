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

// Keys `billing_mode`, `meter_number`, `default_rate_minor_units`,
// `default_fixed_charge_minor_units`, `auto_bill_start_date`; absent values as null.
nlohmann::ordered_json utilityConfigToUpdateRow(const UtilityConfigSettings& values);

// `utility_type`, then the keys of the update row.
nlohmann::ordered_json utilityConfigToInsertRow(UtilityType utilityType, const UtilityConfigSettings& values);

// Parameters of `create_utility_charge`, readings as decimal texts; absent values as null.
nlohmann::ordered_json utilityChargeToRpcParams(UtilityType utilityType, UtilityBillingMode billingMode,
                                                const UtilityBillFigures& bill, const QString& unitId,
                                                const std::optional<QString>& tenancyId, const QString& workspaceId);
