#pragma once

#include "production/entities/money_to_settle.h"
#include "production/entities/tenancy.h"

#include <QDate>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A `tenancies` row, all columns.
Tenancy tenancyFromRow(const nlohmann::ordered_json& row);

// Keys `unit_id`, `tenant_id`, `start_date`, `agreed_rent_minor_units`, `state` ("active"),
// then `due_day` only when one is given.
nlohmann::ordered_json tenancyToStartRow(const QString& unitId, const QString& tenantId, const QDate& startDate,
                                         qint64 agreedRentMinorUnits, std::optional<int> dueDay);

// Keys `end_date`, `state` ("ended").
nlohmann::ordered_json tenancyToEndRow(const QDate& endDate);

// A row of tenancy_money_to_settle.
MoneyToSettle moneyToSettleFromRow(const nlohmann::ordered_json& row);
