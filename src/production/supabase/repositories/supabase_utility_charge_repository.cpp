/*
 * Lists utility charges straight from their table, but creates and generates them through server
 * functions. The coroutines in the unnamed namespace do the request and the mapping; the public
 * methods prepare the arguments and await those coroutines inside a guard, so errors from either
 * step arise where the guard can see them. Back-end errors get their sentence from one rule table,
 * read through messageFor. Reads use guarded, while the two calls that book bills use
 * guardedWrite.
 */
#include "production/supabase/repositories/supabase_utility_charge_repository.h"

#include "platform/supabase/supabase_client.h"
#include "production/repositories/utility_charge_failure.h"
#include "production/supabase/mappers/generation_result_mapper.h"
#include "production/supabase/mappers/row_reading.h"
#include "production/supabase/mappers/utility_mapper.h"
#include "production/supabase/repositories/error_message_rules.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/keyed_writes.h"
#include "production/supabase/repositories/row_requests.h"

namespace {

// Shared by the rules for the rate and for the fixed charge, so that both refusals read the same.
constexpr const char* kNegativeAmounts = "Rate and fixed charge cannot be negative.";

// Each rule pairs an error code with fragments of the message and the sentence to show. The
// fragments tell apart the rules that share a code: P0001 stands here for a missing membership, a
// missing unit, a missing tenancy and a reused key, and 23514 for the different check constraints.
// The fragments repeat the wording and constraint names of the back end, so a renamed constraint
// or a reworded exception there needs the same change here.
constexpr ErrorMessageRule kUtilityChargeRules[] = {
    {"42501", {}, RepositoryFailure::kPermissionMessage},
    kAmountBoundRule,
    {"P0001", {"not a member of workspace"}, RepositoryFailure::kPermissionMessage},
    {"P0001", {"unit", "not found"}, "That unit could not be found. Please try again."},
    {"P0001", {"tenancy", "not found"}, "That tenancy could not be found. Please try again."},
    {"23505", {}, "A bill for this billing period already exists."},
    {"23503", {}, "Something went wrong linking this tenancy. Please try again."},
    {"23514", {"utility_charges_reading_order_chk"}, "Current reading cannot be less than the previous reading."},
    {"23514", {"reading_non_negative"}, "Readings cannot be negative."},
    {"23514", {"rate_non_negative"}, kNegativeAmounts},
    {"23514", {"fixed_charge_non_negative"}, kNegativeAmounts},
    {"23514", {"utility_charges_period_chk"}, "The billing period end date cannot be before the start date."},
    {"23514",
     {"utility_charges_billing_mode_chk"},
     "Enter both readings and a rate for a metered bill, or just a fixed charge for a fixed bill."},
    {"23514",
     {"utility_charges_total_matches_inputs_chk"},
     "Something went wrong calculating this bill. Please try again."},
    {"P0001",
     {kKeyUsedForOtherValues},
     "This bill was already saved with other details. Close the dialog and check the bills."},
};
constexpr const char* kUtilityChargeFallback = "Something went wrong saving this bill. Please try again.";

// The strings are taken by value because the coroutine can be suspended while its caller's
// arguments go away. The client is a reference and has to live until the task ends.
QCoro::Task<QList<UtilityCharge>> fetchCharges(SupabaseClient& client, QString workspaceId,
                                               std::optional<QString> unitId, std::optional<UtilityType> utilityType)
{
    PostgrestQuery query = client.from(QStringLiteral("utility_charges"));
    query.select().eq(QStringLiteral("workspace_id"), workspaceId);
    // An absent filter adds no condition: with neither unit nor type given, the charges of the
    // whole workspace are asked for.
    if (unitId)
        query.eq(QStringLiteral("unit_id"), *unitId);
    // The column is compared with the word the type has in the back end, not with the number of
    // the enumerator.
    if (utilityType)
        query.eq(QStringLiteral("utility_type"), wireWord(*utilityType));
    query.order(QStringLiteral("period_start"));
    co_return co_await mappedRows(std::move(query), &utilityChargeFromRow);
}

// The function's answer is read as one charge by the same reader as a table row, so it must carry
// the columns that reader expects.
QCoro::Task<UtilityCharge> callCreateCharge(SupabaseClient& client, Json parameters)
{
    co_return utilityChargeFromRow(co_await client.rpc(QStringLiteral("create_utility_charge"), std::move(parameters)));
}

QCoro::Task<QList<UtilityChargeGenerationResult>> callGenerate(SupabaseClient& client, QString workspaceId)
{
    // The key is the name of the server function's argument and has to match it exactly.
    Json parameters = Json::object();
    parameters["p_workspace_id"] = textValue(workspaceId);
    co_return mapRows(co_await client.rpc(QStringLiteral("generate_due_utility_charges"), std::move(parameters)),
                      utilityChargeGenerationResultFromRow);
}

} // namespace

SupabaseUtilityChargeRepository::SupabaseUtilityChargeRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabaseUtilityChargeRepository::messageFor(const BackendError& error)
{
    return chooseErrorMessage(error, kUtilityChargeRules, kUtilityChargeFallback);
}

QCoro::Task<QList<UtilityCharge>> SupabaseUtilityChargeRepository::getCharges(QString workspaceId,
                                                                              std::optional<QString> unitId,
                                                                              std::optional<UtilityType> utilityType)
{
    // The workspace and unit are moved into the task's own parameters; they are not to be used
    // here afterwards.
    co_return co_await guarded<UtilityChargeFailure>(
        &messageFor, fetchCharges(m_client, std::move(workspaceId), std::move(unitId), utilityType));
}

QCoro::Task<UtilityCharge> SupabaseUtilityChargeRepository::createCharge(
    QString workspaceId, QString unitId, std::optional<QString> tenancyId, UtilityType utilityType,
    UtilityBillingMode billingMode, QDate periodStart, QDate periodEnd, std::optional<qint64> previousReadingMilliUnits,
    std::optional<qint64> currentReadingMilliUnits, std::optional<qint64> rateMinorUnits,
    std::optional<qint64> fixedChargeMinorUnits, qint64 totalAmountMinorUnits, std::optional<QString> requestKey)
{
    // Filled by position. Four neighbouring fields have the same optional integer type, so
    // swapping two of them, such as the rate and the fixed charge, would still compile and book
    // wrong figures.
    const UtilityBillFigures bill{periodStart,
                                  periodEnd,
                                  previousReadingMilliUnits,
                                  currentReadingMilliUnits,
                                  rateMinorUnits,
                                  fixedChargeMinorUnits,
                                  totalAmountMinorUnits};
    // The total is passed on as the caller gave it and is not recalculated here. A total that the
    // back end finds at odds with the other figures comes back as the violation of
    // utility_charges_total_matches_inputs_chk.
    Json parameters = utilityChargeToRpcParams(utilityType, billingMode, bill, unitId, tenancyId, workspaceId);
    // The request key travels as the id of the charge, so a repeated call with the same key names
    // the same bill. A key already used for other values is refused with the "already saved with
    // other details" sentence.
    parameters["p_utility_charge_id"] = textValue(requestKeyOr(requestKey));
    co_return co_await guardedWrite<UtilityChargeFailure>(&messageFor,
                                                          callCreateCharge(m_client, std::move(parameters)));
}

QCoro::Task<QList<UtilityChargeGenerationResult>>
SupabaseUtilityChargeRepository::generateDueCharges(QString workspaceId)
{
    // The generation books bills: a write, safe to send again (it books what is due and missing).
    co_return co_await guardedWrite<UtilityChargeFailure>(&messageFor, callGenerate(m_client, std::move(workspaceId)));
}
