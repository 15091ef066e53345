#include "production/supabase/repositories/supabase_other_charge_repository.h"

#include "platform/supabase/supabase_client.h"
#include "production/repositories/other_charge_failure.h"
#include "production/supabase/backend_date.h"
#include "production/supabase/mappers/other_charge_mapper.h"
#include "production/supabase/mappers/row_reading.h"
#include "production/supabase/repositories/error_message_rules.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/keyed_writes.h"
#include "production/supabase/repositories/row_requests.h"

namespace {

constexpr ErrorMessageRule kOtherChargeRules[] = {
    {"42501", {}, RepositoryFailure::kPermissionMessage},
    kAmountBoundRule,
    {"23514", {}, "Enter a valid amount."},
    {"P0001", {"amount_minor_units must be"}, "Enter a valid amount."},
    {"P0001", {"a description is required"}, "Enter a description for this charge."},
    {"P0001", {"tenancy", "not found"}, "That tenancy could not be found. Please try again."},
    {"P0001",
     {kKeyUsedForOtherValues},
     "This charge was already added with other details. Close the dialog and check the charges."},
};
constexpr const char* kOtherChargeFallback = "Something went wrong saving this charge. Please try again.";

QCoro::Task<QList<OtherCharge>> fetchOtherCharges(SupabaseClient& client, QString workspaceId,
                                                  std::optional<QString> tenancyId)
{
    PostgrestQuery query = client.from(QStringLiteral("other_charges"));
    query.select().eq(QStringLiteral("workspace_id"), workspaceId);
    if (tenancyId)
        query.eq(QStringLiteral("tenancy_id"), *tenancyId);
    query.order(QStringLiteral("charge_date"));
    co_return co_await mappedRows(std::move(query), &otherChargeFromRow);
}

QCoro::Task<OtherCharge> callCreateOtherCharge(SupabaseClient& client, Json parameters)
{
    co_return otherChargeFromRow(co_await client.rpc(QStringLiteral("create_other_charge"), std::move(parameters)));
}

} // namespace

SupabaseOtherChargeRepository::SupabaseOtherChargeRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabaseOtherChargeRepository::messageFor(const BackendError& error)
{
    return chooseErrorMessage(error, kOtherChargeRules, kOtherChargeFallback);
}

QCoro::Task<QList<OtherCharge>> SupabaseOtherChargeRepository::getCharges(QString workspaceId,
                                                                          std::optional<QString> tenancyId)
{
    co_return co_await guarded<OtherChargeFailure>(
        &messageFor, fetchOtherCharges(m_client, std::move(workspaceId), std::move(tenancyId)));
}

QCoro::Task<OtherCharge> SupabaseOtherChargeRepository::createOtherCharge(QString workspaceId, QString tenancyId,
                                                                          QString description, qint64 amountMinorUnits,
                                                                          QDate chargeDate,
                                                                          std::optional<QString> requestKey)
{
    Json parameters = Json::object();
    parameters["p_workspace_id"] = textValue(workspaceId);
    parameters["p_tenancy_id"] = textValue(tenancyId);
    parameters["p_description"] = textValue(description);
    parameters["p_amount_minor_units"] = amountMinorUnits;
    parameters["p_charge_date"] = textValue(dateOnly(chargeDate));
    parameters["p_other_charge_id"] = textValue(requestKeyOr(requestKey));
    co_return co_await guardedWrite<OtherChargeFailure>(&messageFor,
                                                        callCreateOtherCharge(m_client, std::move(parameters)));
}
