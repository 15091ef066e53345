/*
 * Lists, creates and updates the utility configurations of a unit, all on one table. Both writes
 * gather their settings with configValues, let a mapper turn them into a row, and finish in
 * writeConfig, which reads the stored row back. The public methods await the helper coroutines
 * inside a guard, with messageFor choosing the sentence from the rule table. Creation carries a
 * request key as the row's id; an update addresses an existing row by its id.
 */
#include "production/supabase/repositories/supabase_utility_config_repository.h"

#include "platform/supabase/supabase_client.h"
#include "production/repositories/utility_config_failure.h"
#include "production/supabase/mappers/row_reading.h"
#include "production/supabase/mappers/utility_mapper.h"
#include "production/supabase/repositories/error_message_rules.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/keyed_writes.h"
#include "production/supabase/repositories/row_requests.h"

namespace {

// Rules that share a code differ by their message fragment. The fragment non_negative is only part
// of a constraint name, so one rule serves both the rate and the fixed charge. The back end's
// constraint names and these fragments must change together.
constexpr ErrorMessageRule kUtilityConfigRules[] = {
    {"42501", {}, RepositoryFailure::kPermissionMessage},
    kAmountBoundRule,
    {"23505", {}, "This unit already has an active configuration for that utility."},
    {"23514",
     {"utility_configs_billing_mode_chk"},
     "Enter the fields this billing mode needs: a rate for metered, or a fixed charge for fixed."},
    {"23514", {"non_negative"}, "Rate and fixed charge cannot be negative."},
    {"P0001",
     {kKeyUsedForOtherValues},
     "This configuration was already saved with other details. Close the dialog and check the utilities."},
};
constexpr const char* kUtilityConfigFallback = "Something went wrong saving this configuration. Please try again.";

// Archived configurations are left out, so the list holds those of the unit that are still in use.
// The ids are taken by value to last through the suspension.
QCoro::Task<QList<UtilityConfig>> fetchConfigs(SupabaseClient& client, QString workspaceId, QString unitId)
{
    PostgrestQuery query = client.from(QStringLiteral("utility_configs"));
    query.select()
        .eq(QStringLiteral("workspace_id"), workspaceId)
        .eq(QStringLiteral("unit_id"), unitId)
        .isNull(QStringLiteral("archived_at"))
        .order(QStringLiteral("created_at"));
    co_return co_await mappedRows(std::move(query), &utilityConfigFromRow);
}

// The last step of both writes. The query must already have its select(), since the written row is
// what gets mapped, and single() asks for exactly one row. Mapping inside this coroutine keeps its
// exceptions within the guarded task.
QCoro::Task<UtilityConfig> writeConfig(PostgrestQuery query)
{
    co_return utilityConfigFromRow(co_await query.single());
}

// Puts the loose arguments into the settings in one place for create and update. The fields are
// filled by position, and the rate and fixed charge have the same type, so a swap would go
// unnoticed by the compiler.
UtilityConfigSettings configValues(UtilityBillingMode billingMode, std::optional<QString> meterNumber,
                                   std::optional<qint64> defaultRateMinorUnits,
                                   std::optional<qint64> defaultFixedChargeMinorUnits,
                                   std::optional<QDate> autoBillStartDate)
{
    return UtilityConfigSettings{billingMode, std::move(meterNumber), defaultRateMinorUnits,
                                 defaultFixedChargeMinorUnits, autoBillStartDate};
}

} // namespace

SupabaseUtilityConfigRepository::SupabaseUtilityConfigRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabaseUtilityConfigRepository::messageFor(const BackendError& error)
{
    return chooseErrorMessage(error, kUtilityConfigRules, kUtilityConfigFallback);
}

QCoro::Task<QList<UtilityConfig>> SupabaseUtilityConfigRepository::getConfigs(QString workspaceId, QString unitId)
{
    co_return co_await guarded<UtilityConfigFailure>(&messageFor,
                                                     fetchConfigs(m_client, std::move(workspaceId), std::move(unitId)));
}

QCoro::Task<UtilityConfig>
SupabaseUtilityConfigRepository::createConfig(QString workspaceId, QString unitId, UtilityType utilityType,
                                              UtilityBillingMode billingMode, std::optional<QString> meterNumber,
                                              std::optional<qint64> defaultRateMinorUnits,
                                              std::optional<qint64> defaultFixedChargeMinorUnits,
                                              std::optional<QDate> autoBillStartDate, std::optional<QString> requestKey)
{
    // The workspace and unit ids are set on creation alone; updateConfig does not take them, so a
    // configuration stays with its unit.
    Json row = Json::object();
    row["workspace_id"] = textValue(workspaceId);
    row["unit_id"] = textValue(unitId);
    // Kept in a named variable because the loop below walks over items(), which refers to this
    // object: calling items() on a temporary would leave the loop with a dangling reference.
    const Json values =
        utilityConfigToInsertRow(utilityType, configValues(billingMode, std::move(meterNumber), defaultRateMinorUnits,
                                                           defaultFixedChargeMinorUnits, autoBillStartDate));
    // Copies the settings in beside the two ids; a key present in both would take the value from
    // the settings.
    for (const auto& [key, value] : values.items())
        row[key] = value;
    PostgrestQuery query = m_client.from(QStringLiteral("utility_configs"));
    // The request key becomes the row's id, so sending the creation again with the same key names
    // the same row instead of a second configuration.
    query.insertOnce(withRowId(requestKeyOr(requestKey), row)).select();
    co_return co_await guardedWrite<UtilityConfigFailure>(&messageFor, writeConfig(std::move(query)));
}

QCoro::Task<UtilityConfig> SupabaseUtilityConfigRepository::updateConfig(
    QString configId, UtilityBillingMode billingMode, std::optional<QString> meterNumber,
    std::optional<qint64> defaultRateMinorUnits, std::optional<qint64> defaultFixedChargeMinorUnits,
    std::optional<QDate> autoBillStartDate)
{
    PostgrestQuery query = m_client.from(QStringLiteral("utility_configs"));
    // The utility type is not among the values, so an update cannot turn one utility into another.
    // The optional settings go to the mapper as given: an absent one is not filled in from the
    // stored row. The id filter keeps the update to a single configuration.
    query
        .update(utilityConfigToUpdateRow(configValues(billingMode, std::move(meterNumber), defaultRateMinorUnits,
                                                      defaultFixedChargeMinorUnits, autoBillStartDate)))
        .eq(QStringLiteral("id"), configId)
        .select();
    co_return co_await guardedWrite<UtilityConfigFailure>(&messageFor, writeConfig(std::move(query)));
}
