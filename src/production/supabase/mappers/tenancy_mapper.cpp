#include "production/supabase/mappers/tenancy_mapper.h"

#include "production/supabase/backend_date.h"
#include "production/supabase/mappers/row_reading.h"

Tenancy tenancyFromRow(const nlohmann::ordered_json& row)
{
    Tenancy tenancy;
    tenancy.id = requiredText(row, "id");
    checkText(row, "workspace_id");
    tenancy.unitId = requiredText(row, "unit_id");
    tenancy.tenantId = requiredText(row, "tenant_id");
    tenancy.startDate = requiredDate(row, "start_date");
    tenancy.endDate = optionalDate(row, "end_date");
    tenancy.agreedRentMinorUnits = requiredInteger(row, "agreed_rent_minor_units");
    optionalInteger(row, "deposit_minor_units");
    optionalInteger(row, "due_day");
    tenancy.state = enumByName<TenancyState>(requiredText(row, "state"), "state");
    checkDateTime(row, "created_at");
    checkDateTime(row, "updated_at");
    optionalDate(row, "planned_move_out_date");
    return tenancy;
}

nlohmann::ordered_json tenancyToStartRow(const QString& unitId, const QString& tenantId, const QDate& startDate,
                                         qint64 agreedRentMinorUnits, std::optional<int> dueDay)
{
    nlohmann::ordered_json row;
    row["unit_id"] = textValue(unitId);
    row["tenant_id"] = textValue(tenantId);
    row["start_date"] = textValue(dateOnly(startDate));
    row["agreed_rent_minor_units"] = agreedRentMinorUnits;
    row["state"] = "active";
    if (dueDay)
        row["due_day"] = *dueDay;
    return row;
}

nlohmann::ordered_json tenancyToEndRow(const QDate& endDate)
{
    nlohmann::ordered_json row;
    row["end_date"] = textValue(dateOnly(endDate));
    row["state"] = "ended";
    return row;
}

MoneyToSettle moneyToSettleFromRow(const nlohmann::ordered_json& row)
{
    requireObject(row);
    MoneyToSettle money;
    money.depositBalanceMinorUnits = requiredInteger(row, "deposit_balance_minor_units");
    money.unallocatedMinorUnits = requiredInteger(row, "unallocated_minor_units");
    money.rentPaidBeyondEndMinorUnits = requiredInteger(row, "rent_paid_beyond_end_minor_units");
    return money;
}
