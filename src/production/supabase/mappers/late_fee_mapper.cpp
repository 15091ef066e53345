#include "production/supabase/mappers/late_fee_mapper.h"

#include "production/supabase/mappers/row_reading.h"

LateFeeRule lateFeeRuleFromRow(const nlohmann::ordered_json& row)
{
    LateFeeRule rule;
    rule.id = requiredText(row, "id");
    checkText(row, "workspace_id");
    checkText(row, "tenancy_id");
    rule.feeType = enumFromList<LateFeeType>(requiredText(row, "fee_type"));
    rule.feeValue = requiredInteger(row, "fee_value");
    rule.gracePeriodDays = requiredInt(row, "grace_period_days");
    rule.capMinorUnits = optionalInteger(row, "cap_minor_units");
    checkDateTime(row, "created_at");
    checkDateTime(row, "updated_at");
    return rule;
}

LateFeeCharge lateFeeChargeFromRow(const nlohmann::ordered_json& row, const nlohmann::ordered_json* adjustmentRow)
{
    LateFeeCharge charge;
    charge.id = requiredText(row, "id");
    checkText(row, "workspace_id");
    checkText(row, "tenancy_id");
    charge.chargeId = requiredText(row, "charge_id");
    charge.sourceRentChargeId = requiredText(row, "source_rent_charge_id");
    charge.amountMinorUnits = requiredInteger(row, "amount_minor_units");
    charge.status = enumFromList<LateFeeChargeStatus>(requiredText(row, "status"));
    charge.createdAt = requiredDateTime(row, "created_at");
    checkDateTime(row, "updated_at");
    if (adjustmentRow)
        charge.adjustment = lateFeeAdjustmentFromRow(*adjustmentRow);
    return charge;
}

LateFeeAdjustment lateFeeAdjustmentFromRow(const nlohmann::ordered_json& row)
{
    checkText(row, "id");
    checkText(row, "late_fee_charge_id");
    enumFromList<LateFeeAdjustmentReason>(requiredText(row, "reason_code"));
    checkText(row, "reason");
    checkDateTime(row, "created_at");
    return LateFeeAdjustment{};
}

nlohmann::ordered_json lateFeeRuleToRow(LateFeeType feeType, qint64 feeValue, int gracePeriodDays,
                                        std::optional<qint64> capMinorUnits)
{
    nlohmann::ordered_json row;
    row["fee_type"] = textValue(wireWord(feeType));
    row["fee_value"] = feeValue;
    row["grace_period_days"] = gracePeriodDays;
    row["cap_minor_units"] = optionalIntegerValue(capMinorUnits);
    return row;
}
