#include "production/supabase/mappers/utility_mapper.h"

#include "production/meter_reading.h"
#include "production/supabase/backend_date.h"
#include "production/supabase/mappers/row_reading.h"

#include <limits>

namespace {

using nlohmann::ordered_json;

// A reading column as thousandths. A number without a decimal point is whole units. Any
// other number goes through its shortest round-trip decimal text, which gives back the
// numeric(14,3) value as the back end wrote it (1234.567, not 1234.5669999...); a text with
// more than three decimals or an exponent is not a reading and gives none.
std::optional<qint64> milliUnitsFromJson(const ordered_json& row, std::string_view column)
{
    const ordered_json* value = columnValue(row, column);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer()) {
        constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 1000;
        if (value->is_number_unsigned() ? value->get<std::uint64_t>() > std::uint64_t(kLimit)
                                        : (value->get<std::int64_t>() > kLimit || value->get<std::int64_t>() < -kLimit))
            return std::nullopt;
        return value->get<std::int64_t>() * 1000;
    }
    if (!value->is_number_float())
        throw RowTypeError("Column \"" + std::string(column) + "\": expected a number or null, got " +
                           std::string(value->type_name()));
    return parseReadingToMilliUnits(QString::fromStdString(value->dump()));
}

ordered_json optionalReading(const std::optional<qint64>& milliUnits)
{
    return milliUnits ? textValue(formatMilliUnitsToReading(*milliUnits)) : ordered_json(nullptr);
}

} // namespace

UtilityConfig utilityConfigFromRow(const ordered_json& row)
{
    UtilityConfig config;
    config.id = requiredText(row, "id");
    checkText(row, "workspace_id");
    checkText(row, "unit_id");
    config.utilityType = enumByName<UtilityType>(requiredText(row, "utility_type"), "utility_type");
    config.billingMode = enumByName<UtilityBillingMode>(requiredText(row, "billing_mode"), "billing_mode");
    config.meterNumber = optionalText(row, "meter_number");
    config.defaultRateMinorUnits = optionalTruncatedNumber(row, "default_rate_minor_units");
    config.defaultFixedChargeMinorUnits = optionalTruncatedNumber(row, "default_fixed_charge_minor_units");
    config.autoBillStartDate = optionalDate(row, "auto_bill_start_date");
    return config;
}

UtilityCharge utilityChargeFromRow(const ordered_json& row)
{
    UtilityCharge charge;
    charge.id = requiredText(row, "id");
    checkText(row, "workspace_id");
    charge.unitId = requiredText(row, "unit_id");
    charge.tenancyId = optionalText(row, "tenancy_id");
    charge.utilityType = enumByName<UtilityType>(requiredText(row, "utility_type"), "utility_type");
    charge.billingMode = enumByName<UtilityBillingMode>(requiredText(row, "billing_mode"), "billing_mode");
    charge.periodStart = requiredDate(row, "period_start");
    charge.periodEnd = requiredDate(row, "period_end");
    charge.previousReadingMilliUnits = milliUnitsFromJson(row, "previous_reading");
    charge.currentReadingMilliUnits = milliUnitsFromJson(row, "current_reading");
    charge.rateMinorUnits = optionalTruncatedNumber(row, "rate_minor_units");
    charge.fixedChargeMinorUnits = optionalTruncatedNumber(row, "fixed_charge_minor_units");
    charge.totalAmountMinorUnits = requiredTruncatedNumber(row, "total_amount_minor_units");
    if (const auto status = optionalText(row, "status"))
        charge.status = enumByName<UtilityChargeStatus>(*status, "status");
    charge.chargeId = optionalText(row, "charge_id");
    charge.createdAt = requiredDateTime(row, "created_at");
    charge.meterNumberSnapshot = optionalText(row, "meter_number_snapshot");
    return charge;
}

ordered_json utilityConfigToUpdateRow(const UtilityConfigSettings& values)
{
    ordered_json row;
    row["billing_mode"] = textValue(wireWord(values.billingMode));
    row["meter_number"] = optionalTextValue(values.meterNumber);
    row["default_rate_minor_units"] = optionalIntegerValue(values.defaultRateMinorUnits);
    row["default_fixed_charge_minor_units"] = optionalIntegerValue(values.defaultFixedChargeMinorUnits);
    row["auto_bill_start_date"] =
        values.autoBillStartDate ? textValue(dateOnly(*values.autoBillStartDate)) : ordered_json(nullptr);
    return row;
}

ordered_json utilityConfigToInsertRow(UtilityType utilityType, const UtilityConfigSettings& values)
{
    ordered_json row;
    row["utility_type"] = textValue(wireWord(utilityType));
    const ordered_json update = utilityConfigToUpdateRow(values);
    for (const auto& [key, value] : update.items())
        row[key] = value;
    return row;
}

ordered_json utilityChargeToRpcParams(UtilityType utilityType, UtilityBillingMode billingMode,
                                      const UtilityBillFigures& bill, const QString& unitId,
                                      const std::optional<QString>& tenancyId, const QString& workspaceId)
{
    ordered_json params;
    params["p_workspace_id"] = textValue(workspaceId);
    params["p_unit_id"] = textValue(unitId);
    params["p_tenancy_id"] = optionalTextValue(tenancyId);
    params["p_utility_type"] = textValue(wireWord(utilityType));
    params["p_billing_mode"] = textValue(wireWord(billingMode));
    params["p_period_start"] = textValue(dateOnly(bill.periodStart));
    params["p_period_end"] = textValue(dateOnly(bill.periodEnd));
    params["p_previous_reading"] = optionalReading(bill.previousReadingMilliUnits);
    params["p_current_reading"] = optionalReading(bill.currentReadingMilliUnits);
    params["p_rate_minor_units"] = optionalIntegerValue(bill.rateMinorUnits);
    params["p_fixed_charge_minor_units"] = optionalIntegerValue(bill.fixedChargeMinorUnits);
    params["p_total_amount_minor_units"] = bill.totalAmountMinorUnits;
    return params;
}
