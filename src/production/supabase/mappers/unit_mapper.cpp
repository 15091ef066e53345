#include "production/supabase/mappers/unit_mapper.h"

#include "production/supabase/mappers/row_reading.h"

RentalUnit unitFromRow(const nlohmann::ordered_json& row)
{
    const auto& property = requiredObject(row, "properties");
    const QString propertyName = requiredText(property, "name");
    const PropertyType propertyType = propertyTypeFromWord(requiredText(property, "type"));
    return unitFromRow(row, propertyName, propertyType);
}

RentalUnit unitFromRow(const nlohmann::ordered_json& row, const QString& propertyName, PropertyType propertyType)
{
    const auto* active = activeTenancy(embeddedList(row, "tenancies"));

    RentalUnit unit;
    unit.id = requiredText(row, "id");
    unit.propertyId = requiredText(row, "property_id");
    unit.propertyName = propertyName;
    unit.propertyType = propertyType;
    unit.label = requiredText(row, "label");
    unit.monthlyRent = requiredInteger(row, "monthly_rent_minor_units") / 100;
    if (active) {
        unit.occupancy = UnitOccupancyStatus::occupied;
        unit.tenantFullName = requiredText(requiredObject(*active, "tenants"), "full_name");
        unit.activeTenancyId = requiredText(*active, "id");
    } else {
        unit.occupancy = UnitOccupancyStatus::vacant;
    }
    return unit;
}

nlohmann::ordered_json unitToRow(const QString& label, qint64 monthlyRentRupees)
{
    nlohmann::ordered_json row;
    row["label"] = textValue(label);
    row["monthly_rent_minor_units"] = monthlyRentRupees * 100;
    return row;
}
