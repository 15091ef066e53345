#pragma once

#include "production/entities/generation_results.h"

#include <nlohmann/json.hpp>

// Rows of the charge-generation functions: objects with `tenancy_id` (text), `succeeded` (true or
// false), the count of what was booked (an integer) and `error_message` (text or null). Every key
// must be present with its type, else a RowTypeError; only `succeeded` is kept.
RentChargeGenerationResult rentChargeGenerationResultFromRow(const nlohmann::ordered_json& row);
LateFeeGenerationResult lateFeeGenerationResultFromRow(const nlohmann::ordered_json& row);
UtilityChargeGenerationResult utilityChargeGenerationResultFromRow(const nlohmann::ordered_json& row);
