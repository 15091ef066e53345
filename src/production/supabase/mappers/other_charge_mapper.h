#pragma once

#include "production/entities/other_charge.h"

#include <nlohmann/json.hpp>

// An `other_charges` row. Its status must be "unpaid", "partial" or "paid" but is not kept.
OtherCharge otherChargeFromRow(const nlohmann::ordered_json& row);
