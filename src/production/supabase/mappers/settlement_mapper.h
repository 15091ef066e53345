#pragma once

#include "production/entities/settlement.h"

#include <nlohmann/json.hpp>

// The result row of `preview_tenancy_settlement`. Every key is checked, including those
// not kept (`fast_path_eligible` must be true or false).
SettlementPreview settlementPreviewFromRow(const nlohmann::ordered_json& row);

// The result row of `settle_tenancy_move_out`.
TenancySettlement tenancySettlementFromRow(const nlohmann::ordered_json& row);

// A row of `get_settlement_statement_lines`; the amount is read as a truncated number.
SettlementStatementLine settlementStatementLineFromRow(const nlohmann::ordered_json& row);
