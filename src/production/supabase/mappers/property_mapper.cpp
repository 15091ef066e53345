#include "production/supabase/mappers/property_mapper.h"

#include "production/supabase/mappers/row_reading.h"

Property propertyFromRow(const nlohmann::ordered_json& row)
{
    const auto units = embeddedList(row, "units");
    int occupied = 0;
    qint64 rentMinorUnits = 0;
    for (const auto* unit : units) {
        const auto tenancies = embeddedList(*unit, "tenancies");
        if (const auto* active = activeTenancy(tenancies)) {
            ++occupied;
            rentMinorUnits += requiredInteger(*active, "agreed_rent_minor_units");
        } else {
            rentMinorUnits += requiredInteger(*unit, "monthly_rent_minor_units");
        }
    }

    Property property;
    property.id = requiredText(row, "id");
    property.name = requiredText(row, "name");
    property.type = propertyTypeFromWord(requiredText(row, "type"));
    property.location = optionalText(row, "location").value_or(QString());
    property.totalUnits = int(units.size());
    property.occupiedUnits = occupied;
    property.vacantUnits = property.totalUnits - occupied;
    property.monthlyRent = rentMinorUnits / 100;
    return property;
}

nlohmann::ordered_json propertyToRow(const QString& name, PropertyType type, const std::optional<QString>& location)
{
    const QString trimmed = location ? location->trimmed() : QString();
    nlohmann::ordered_json row;
    row["name"] = textValue(name);
    row["type"] = type == PropertyType::commercial ? "commercial" : "residential";
    row["location"] = trimmed.isEmpty() ? nlohmann::ordered_json(nullptr) : textValue(trimmed);
    return row;
}
