#include "production/supabase/mappers/tenant_mapper.h"

#include "production/supabase/mappers/row_reading.h"

Tenant tenantFromRow(const nlohmann::ordered_json& row)
{
    const auto* active = activeTenancy(embeddedList(row, "tenancies"));

    Tenant tenant;
    tenant.id = requiredText(row, "id");
    checkText(row, "workspace_id");
    tenant.fullName = requiredText(row, "full_name");
    tenant.phone = optionalText(row, "phone");
    if (active) {
        tenant.activeTenancyId = optionalText(*active, "id");
        if (const auto* unit = optionalObject(*active, "units")) {
            tenant.unitId = optionalText(*unit, "id");
            tenant.unitLabel = optionalText(*unit, "label");
            if (const auto* property = optionalObject(*unit, "properties")) {
                tenant.propertyId = optionalText(*property, "id");
                tenant.propertyName = optionalText(*property, "name");
            }
        }
        tenant.agreedRent = requiredInteger(*active, "agreed_rent_minor_units") / 100;
    }
    return tenant;
}

nlohmann::ordered_json tenantToRow(const QString& fullName, const std::optional<QString>& phone)
{
    nlohmann::ordered_json row;
    row["full_name"] = textValue(fullName);
    row["phone"] = optionalTextValue(phone);
    return row;
}
