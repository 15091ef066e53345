#pragma once

#include "production/entities/security_deposit.h"

#include <nlohmann/json.hpp>

// A `security_deposits` row; the agreed amount is read as a truncated number.
SecurityDeposit securityDepositFromRow(const nlohmann::ordered_json& row);

SecurityDepositTransaction securityDepositTransactionFromRow(const nlohmann::ordered_json& row);
