#include "production/supabase/repositories/supabase_late_fee_repository.h"

#include "platform/supabase/supabase_client.h"
#include "production/repositories/late_fee_failure.h"
#include "production/supabase/mappers/generation_result_mapper.h"
#include "production/supabase/mappers/late_fee_mapper.h"
#include "production/supabase/mappers/row_reading.h"
#include "production/supabase/repositories/error_message_rules.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/keyed_writes.h"

#include <QHash>
#include <QStringList>

namespace {

constexpr ErrorMessageRule kRules[] = {
    {"42501", {}, RepositoryFailure::kPermissionMessage},
    kAmountBoundRule,
    {"23505", {}, "This tenancy already has a late fee rule — edit it instead of creating a new one."},
    {"23514", {"grace_period_days"}, "Grace period must be between 0 and 90 days."},
    {"23514", {"fee_value"}, "Enter a fee amount or rate greater than zero."},
    {"23514", {"cap_minor_units"}, "Enter a valid maximum amount, or leave it blank."},
    {"23514", {}, "Something went wrong saving this late fee rule. Please try again."},
    {"P0001", {"already been adjusted"}, "This late fee has already been waived, reversed, or corrected."},
    {"P0001", {"already collected a payment"}, "This late fee has already been paid and can no longer be waived."},
    {"P0001",
     {"waived, reversed, or corrected and can no longer be paid"},
     "This late fee has been waived and can no longer be paid."},
    {"P0001", {"a reason is required"}, "Enter a reason."},
    {"P0001",
     {kKeyUsedForOtherValues, "late_fee_rules row"},
     "This late fee rule was already saved with other details. Close the dialog and check the rule."},
    {"P0001",
     {kKeyUsedForOtherValues, "late_fee_adjustments row"},
     "This late fee was already waived with another reason."},
};
constexpr const char* kFallback = "Something went wrong. Please try again.";

QCoro::Task<std::optional<LateFeeRule>> fetchRule(SupabaseClient& client, QString tenancyId)
{
    PostgrestQuery query = client.from(QStringLiteral("late_fee_rules"));
    query.select().eq(QStringLiteral("tenancy_id"), tenancyId);
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return lateFeeRuleFromRow(*row);
}

QCoro::Task<LateFeeRule> writeRule(PostgrestQuery query)
{
    co_return lateFeeRuleFromRow(co_await query.single());
}

QCoro::Task<QList<LateFeeCharge>> fetchLateFeeCharges(SupabaseClient& client, QString workspaceId,
                                                      std::optional<QString> tenancyId)
{
    PostgrestQuery chargesQuery = client.from(QStringLiteral("late_fee_charges"));
    chargesQuery.select().eq(QStringLiteral("workspace_id"), workspaceId);
    if (tenancyId)
        chargesQuery.eq(QStringLiteral("tenancy_id"), *tenancyId);
    chargesQuery.order(QStringLiteral("created_at"));
    const Json charges = co_await chargesQuery.execute();
    if (!charges.is_array() || charges.empty())
        co_return mapRows(charges, [](const Json& row) { return lateFeeChargeFromRow(row); });

    QStringList ids;
    for (const Json& charge : charges)
        ids << requiredText(charge, "id");
    // An adjustment lies in its fee's workspace; the workspace filter stays when a list of fees too
    // long for one request is read without it.
    PostgrestQuery adjustmentsQuery = client.from(QStringLiteral("late_fee_adjustments"));
    adjustmentsQuery.select()
        .eq(QStringLiteral("workspace_id"), workspaceId)
        .in(QStringLiteral("late_fee_charge_id"), ids);
    const Json adjustments = co_await adjustmentsQuery.execute();
    if (!adjustments.is_array())
        throw RowTypeError("Expected a list of rows, got " + std::string(adjustments.type_name()));

    // Only whether a fee was adjusted matters: a later row for the same fee replaces an earlier one.
    QHash<QString, const Json*> adjustmentByCharge;
    for (const Json& adjustment : adjustments)
        adjustmentByCharge.insert(requiredText(adjustment, "late_fee_charge_id"), &adjustment);
    QList<LateFeeCharge> result;
    result.reserve(qsizetype(charges.size()));
    for (const Json& charge : charges)
        result.append(lateFeeChargeFromRow(charge, adjustmentByCharge.value(requiredText(charge, "id"), nullptr)));
    co_return result;
}

QCoro::Task<LateFeeAdjustment> callWaive(SupabaseClient& client, Json parameters)
{
    co_return lateFeeAdjustmentFromRow(
        co_await client.rpc(QStringLiteral("waive_late_fee_charge"), std::move(parameters)));
}

QCoro::Task<QList<LateFeeGenerationResult>> callGenerate(SupabaseClient& client, QString workspaceId)
{
    Json parameters = Json::object();
    parameters["p_workspace_id"] = textValue(workspaceId);
    co_return mapRows(co_await client.rpc(QStringLiteral("generate_late_fees"), std::move(parameters)),
                      lateFeeGenerationResultFromRow);
}

} // namespace

SupabaseLateFeeRepository::SupabaseLateFeeRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabaseLateFeeRepository::messageFor(const BackendError& error)
{
    return chooseErrorMessage(error, kRules, kFallback);
}

QCoro::Task<std::optional<LateFeeRule>> SupabaseLateFeeRepository::getRule(QString tenancyId)
{
    co_return co_await guarded<LateFeeFailure>(&messageFor, fetchRule(m_client, std::move(tenancyId)));
}

QCoro::Task<LateFeeRule> SupabaseLateFeeRepository::createRule(QString workspaceId, QString tenancyId,
                                                               LateFeeType feeType, qint64 feeValue,
                                                               int gracePeriodDays, std::optional<qint64> capMinorUnits,
                                                               std::optional<QString> requestKey)
{
    Json row = Json::object();
    row["workspace_id"] = textValue(workspaceId);
    row["tenancy_id"] = textValue(tenancyId);
    const Json terms = lateFeeRuleToRow(feeType, feeValue, gracePeriodDays, capMinorUnits);
    for (const auto& [key, value] : terms.items())
        row[key] = value;
    PostgrestQuery query = m_client.from(QStringLiteral("late_fee_rules"));
    query.insertOnce(withRowId(requestKeyOr(requestKey), row)).select();
    co_return co_await guardedWrite<LateFeeFailure>(&messageFor, writeRule(std::move(query)));
}

QCoro::Task<LateFeeRule> SupabaseLateFeeRepository::updateRule(QString ruleId, LateFeeType feeType, qint64 feeValue,
                                                               int gracePeriodDays, std::optional<qint64> capMinorUnits)
{
    PostgrestQuery query = m_client.from(QStringLiteral("late_fee_rules"));
    query.update(lateFeeRuleToRow(feeType, feeValue, gracePeriodDays, capMinorUnits))
        .eq(QStringLiteral("id"), ruleId)
        .select();
    co_return co_await guardedWrite<LateFeeFailure>(&messageFor, writeRule(std::move(query)));
}

QCoro::Task<QList<LateFeeCharge>> SupabaseLateFeeRepository::getCharges(QString workspaceId,
                                                                        std::optional<QString> tenancyId)
{
    co_return co_await guarded<LateFeeFailure>(
        &messageFor, fetchLateFeeCharges(m_client, std::move(workspaceId), std::move(tenancyId)));
}

QCoro::Task<LateFeeAdjustment> SupabaseLateFeeRepository::waiveCharge(QString workspaceId, QString lateFeeChargeId,
                                                                      LateFeeAdjustmentReason reasonCode,
                                                                      QString reason, std::optional<QString> requestKey)
{
    Json parameters = Json::object();
    parameters["p_workspace_id"] = textValue(workspaceId);
    parameters["p_late_fee_charge_id"] = textValue(lateFeeChargeId);
    parameters["p_reason_code"] = textValue(wireWord(reasonCode));
    parameters["p_reason"] = textValue(reason);
    parameters["p_adjustment_id"] = textValue(requestKeyOr(requestKey));
    co_return co_await guardedWrite<LateFeeFailure>(&messageFor, callWaive(m_client, std::move(parameters)));
}

QCoro::Task<QList<LateFeeGenerationResult>> SupabaseLateFeeRepository::generateLateFees(QString workspaceId)
{
    // The generation books fees: a write, safe to send again (it books what is due and missing).
    co_return co_await guardedWrite<LateFeeFailure>(&messageFor, callGenerate(m_client, std::move(workspaceId)));
}
