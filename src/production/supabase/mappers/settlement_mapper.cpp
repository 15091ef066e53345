#include "production/supabase/mappers/settlement_mapper.h"

#include "production/supabase/mappers/row_reading.h"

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
