#include "production/supabase/mappers/other_charge_mapper.h"

#include "production/entities/enumerations.h"
#include "production/supabase/mappers/row_reading.h"

OtherCharge otherChargeFromRow(const nlohmann::ordered_json& row)
{
    OtherCharge charge;
    charge.id = requiredText(row, "id");
    checkText(row, "workspace_id");
    checkText(row, "tenancy_id");
    charge.chargeId = requiredText(row, "charge_id");
    charge.description = requiredText(row, "description");
    charge.amountMinorUnits = requiredInteger(row, "amount_minor_units");
    enumFromList<OtherChargeStatus>(requiredText(row, "status"));
    charge.chargeDate = requiredDate(row, "charge_date");
    charge.createdAt = requiredDateTime(row, "created_at");
    checkDateTime(row, "updated_at");
    return charge;
}
