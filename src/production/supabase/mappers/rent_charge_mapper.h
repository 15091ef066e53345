#pragma once

#include "production/entities/rent_charge.h"

#include <QDate>
#include <QString>

#include <nlohmann/json.hpp>

// A `rent_charges` row; the amount is read as a truncated number.
RentCharge rentChargeFromRow(const nlohmann::ordered_json& row);

// Parameters of `create_rent_charge`: `p_workspace_id`, `p_tenancy_id`, `p_due_date`, `p_amount_minor_units`.
nlohmann::ordered_json rentChargeToRpcParams(qint64 amountMinorUnits, const QDate& dueDate, const QString& tenancyId,
                                             const QString& workspaceId);
