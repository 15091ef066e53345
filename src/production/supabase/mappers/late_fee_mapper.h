#pragma once

#include "production/entities/late_fee.h"

#include <nlohmann/json.hpp>

#include <optional>

LateFeeRule lateFeeRuleFromRow(const nlohmann::ordered_json& row);

// A `late_fee_charges` row with the adjustment row the repository found for it, if any.
LateFeeCharge lateFeeChargeFromRow(const nlohmann::ordered_json& row,
                                   const nlohmann::ordered_json* adjustmentRow = nullptr);

// A `late_fee_adjustments` row: every column is checked, none is kept.
LateFeeAdjustment lateFeeAdjustmentFromRow(const nlohmann::ordered_json& row);

// Keys `fee_type`, `fee_value`, `grace_period_days`, `cap_minor_units` (null without a cap).
nlohmann::ordered_json lateFeeRuleToRow(LateFeeType feeType, qint64 feeValue, int gracePeriodDays,
                                        std::optional<qint64> capMinorUnits);
