#pragma once

#include "production/entities/property.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A `properties` row read with its embedded units and their tenancies
// ("*, units(id, monthly_rent_minor_units, tenancies(agreed_rent_minor_units, state))").
// Every embedded unit counts (the embedding does not filter archived units); a unit is
// occupied when it has an active tenancy. The monthly rent sums, in paise, each occupied
// unit's agreed rent and each vacant unit's listed rent, then drops the paise.
Property propertyFromRow(const nlohmann::ordered_json& row);

// Keys `name`, `type`, `location`; a blank or absent location is written as null.
nlohmann::ordered_json propertyToRow(const QString& name, PropertyType type, const std::optional<QString>& location);
