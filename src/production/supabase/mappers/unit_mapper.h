#pragma once

#include "production/entities/rental_unit.h"

#include <QString>

#include <nlohmann/json.hpp>

// A `units` row read with "*, properties(name, type), tenancies(id, state, tenants(full_name))".
// The unit is occupied when one of its embedded tenancies is active; the first active one
// gives the tenancy id and the tenant's name.
RentalUnit unitFromRow(const nlohmann::ordered_json& row);

// The same with the embedded property's name and type already read by the caller.
RentalUnit unitFromRow(const nlohmann::ordered_json& row, const QString& propertyName, PropertyType propertyType);

// Keys `label`, `monthly_rent_minor_units` (the whole rupees times 100).
nlohmann::ordered_json unitToRow(const QString& label, qint64 monthlyRentRupees);
