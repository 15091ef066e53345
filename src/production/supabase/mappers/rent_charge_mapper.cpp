#include "production/supabase/mappers/rent_charge_mapper.h"

#include "production/supabase/backend_date.h"
#include "production/supabase/mappers/row_reading.h"

RentCharge rentChargeFromRow(const nlohmann::ordered_json& row)
{
    RentCharge charge;
    charge.id = requiredText(row, "id");
    checkText(row, "workspace_id");
    charge.tenancyId = requiredText(row, "tenancy_id");
    charge.dueDate = requiredDate(row, "due_date");
    charge.amountMinorUnits = requiredTruncatedNumber(row, "amount_minor_units");
    charge.status = enumByName<RentChargeStatus>(requiredText(row, "status"), "status");
    charge.createdAt = requiredDateTime(row, "created_at");
    checkDateTime(row, "updated_at");
    charge.chargeId = optionalText(row, "charge_id");
    charge.firstPartPeriodEnd = optionalDate(row, "first_part_period_end");
    charge.cancelledAtEndMinorUnits = optionalTruncatedNumber(row, "cancelled_at_end_minor_units").value_or(0);
    return charge;
}

nlohmann::ordered_json rentChargeToRpcParams(qint64 amountMinorUnits, const QDate& dueDate, const QString& tenancyId,
                                             const QString& workspaceId)
{
    nlohmann::ordered_json params;
    params["p_workspace_id"] = textValue(workspaceId);
    params["p_tenancy_id"] = textValue(tenancyId);
    params["p_due_date"] = textValue(dateOnly(dueDate));
    params["p_amount_minor_units"] = amountMinorUnits;
    return params;
}
