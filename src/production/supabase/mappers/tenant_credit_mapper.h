#pragma once

#include "production/entities/tenant_credit.h"

#include <nlohmann/json.hpp>

TenantCredit tenantCreditFromRow(const nlohmann::ordered_json& row);

// The amount must be an integer written without a decimal point.
TenantCreditTransaction tenantCreditTransactionFromRow(const nlohmann::ordered_json& row);
