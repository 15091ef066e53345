#include "production/supabase/mappers/settlement_mapper.h"

#include "production/supabase/mappers/row_reading.h"

#include <string>

namespace {

// A column holding a list of ids (a uuid[] of the back end).
QSet<QString> requiredIdSet(const nlohmann::ordered_json& row, std::string_view column)
{
    const nlohmann::ordered_json* value = columnValue(row, column);
    if (!value || !value->is_array())
        throw RowTypeError("Column \"" + std::string(column) + "\" must be a list of ids");
    QSet<QString> ids;
    ids.reserve(qsizetype(value->size()));
    for (const nlohmann::ordered_json& id : *value) {
        if (!id.is_string())
            throw RowTypeError("Column \"" + std::string(column) + "\" must be a list of ids");
        ids.insert(jsonText(id));
    }
    return ids;
}

} // namespace

SettlementPreview settlementPreviewFromRow(const nlohmann::ordered_json& row)
{
    SettlementPreview preview;
    preview.proratedCurrentCycleLiability = requiredInteger(row, "prorated_current_cycle_liability");
    preview.currentCycleDueDate = requiredDate(row, "current_cycle_due_date");
    requiredInteger(row, "current_cycle_already_charged");
    preview.currentCycleRemaining = requiredInteger(row, "current_cycle_remaining");
    requiredInteger(row, "other_rent_outstanding");
    requiredInteger(row, "utility_outstanding");
    requiredInteger(row, "late_fee_outstanding");
    requiredInteger(row, "other_charges_outstanding");
    preview.depositBalance = requiredInteger(row, "deposit_balance");
    requiredBool(row, "fast_path_eligible");
    preview.prorationOverpaymentMinorUnits = requiredInteger(row, "proration_overpayment_minor_units");
    preview.unallocatedPaymentsMinorUnits = requiredInteger(row, "unallocated_payments_minor_units");
    preview.currentCycleRentChargeIds = requiredIdSet(row, "current_cycle_rent_charge_ids");
    preview.laterRentChargeIds = requiredIdSet(row, "later_rent_charge_ids");
    preview.tenancyStartDate = requiredDate(row, "tenancy_start_date");
    return preview;
}

TenancySettlement tenancySettlementFromRow(const nlohmann::ordered_json& row)
{
    TenancySettlement settlement;
    settlement.id = requiredText(row, "id");
    checkText(row, "workspace_id");
    checkText(row, "tenancy_id");
    settlement.moveOutDate = requiredDate(row, "move_out_date");
    settlement.settledAt = requiredDateTime(row, "settled_at");
    checkText(row, "settled_by");
    settlement.finalRentMinorUnits = requiredInteger(row, "final_rent_minor_units");
    settlement.finalUtilityMinorUnits = requiredInteger(row, "final_utility_minor_units");
    settlement.finalLateFeeMinorUnits = requiredInteger(row, "final_late_fee_minor_units");
    settlement.finalOtherMinorUnits = requiredInteger(row, "final_other_minor_units");
    settlement.depositAppliedMinorUnits = requiredInteger(row, "deposit_applied_minor_units");
    settlement.depositRefundedMinorUnits = requiredInteger(row, "deposit_refunded_minor_units");
    settlement.tenantCreditIssuedMinorUnits = requiredInteger(row, "tenant_credit_issued_minor_units");
    settlement.netPositionMinorUnits = requiredInteger(row, "net_position_minor_units");
    settlement.unallocatedAppliedMinorUnits = optionalInteger(row, "unallocated_applied_minor_units").value_or(0);
    return settlement;
}

SettlementStatementLine settlementStatementLineFromRow(const nlohmann::ordered_json& row)
{
    SettlementStatementLine line;
    line.category = requiredText(row, "category");
    line.description = requiredText(row, "description");
    line.amountMinorUnits = requiredTruncatedNumber(row, "amount_minor_units");
    return line;
}
