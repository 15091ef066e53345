#pragma once

#include "production/entities/tenant.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A `tenants` row read with
// "*, tenancies(id, state, agreed_rent_minor_units, unit_id, units(id, label, properties(id, name)))".
// The fields after the phone come from the first active tenancy and are absent without one.
Tenant tenantFromRow(const nlohmann::ordered_json& row);

// Keys `full_name`, `phone` (null when absent).
nlohmann::ordered_json tenantToRow(const QString& fullName, const std::optional<QString>& phone);
