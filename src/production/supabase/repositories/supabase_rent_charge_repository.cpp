#include "production/supabase/repositories/supabase_rent_charge_repository.h"

#include "platform/supabase/supabase_client.h"
#include "production/repositories/rent_charge_failure.h"
#include "production/supabase/mappers/generation_result_mapper.h"
#include "production/supabase/mappers/rent_charge_mapper.h"
#include "production/supabase/mappers/row_reading.h"
#include "production/supabase/repositories/error_message_rules.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/keyed_writes.h"
#include "production/supabase/repositories/row_requests.h"

namespace {

constexpr const char* kRentChargeTenancyNotFound = "That tenancy could not be found. Please try again.";

constexpr ErrorMessageRule kRentChargeRules[] = {
    {"42501", {}, RepositoryFailure::kPermissionMessage},
    kAmountBoundRule,
    {"P0001", {"amount_minor_units must be"}, "Enter a valid amount."},
    {"P0001", {"not found in workspace"}, kRentChargeTenancyNotFound},
    {"P0001", {"not a member of workspace"}, RepositoryFailure::kPermissionMessage},
    {"23503", {}, kRentChargeTenancyNotFound},
    {"23514", {}, "Enter a valid amount and due date."},
    {"P0001",
     {kKeyUsedForOtherValues},
     "This rent charge was already added with other details. Close the dialog and check the charges."},
};
constexpr const char* kRentChargeFallback = "Something went wrong saving this rent charge. Please try again.";

QCoro::Task<QList<RentCharge>> fetchRentCharges(SupabaseClient& client, QString workspaceId,
                                                std::optional<QString> tenancyId, RowsRead rowsRead)
{
    PostgrestQuery query = client.from(QStringLiteral("rent_charges"));
    query.select().eq(QStringLiteral("workspace_id"), workspaceId);
    if (tenancyId)
        query.eq(QStringLiteral("tenancy_id"), *tenancyId);
    query.order(QStringLiteral("due_date"));
    co_return co_await mappedRows(std::move(query), &rentChargeFromRow, std::move(rowsRead));
}

QCoro::Task<RentCharge> callCreateRentCharge(SupabaseClient& client, Json parameters)
{
    co_return rentChargeFromRow(co_await client.rpc(QStringLiteral("create_rent_charge"), std::move(parameters)));
}

QCoro::Task<QList<RentChargeGenerationResult>> callGenerateDueCharges(SupabaseClient& client, QString workspaceId)
{
    Json parameters = Json::object();
    parameters["p_workspace_id"] = textValue(workspaceId);
    co_return mapRows(co_await client.rpc(QStringLiteral("generate_due_rent_charges"), std::move(parameters)),
                      rentChargeGenerationResultFromRow);
}

} // namespace

SupabaseRentChargeRepository::SupabaseRentChargeRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabaseRentChargeRepository::messageFor(const BackendError& error)
{
    return chooseErrorMessage(error, kRentChargeRules, kRentChargeFallback);
}

QCoro::Task<QList<RentCharge>>
SupabaseRentChargeRepository::getRentCharges(QString workspaceId, std::optional<QString> tenancyId, RowsRead rowsRead)
{
    co_return co_await guarded<RentChargeFailure>(
        &messageFor, fetchRentCharges(m_client, std::move(workspaceId), std::move(tenancyId), std::move(rowsRead)));
}

QCoro::Task<RentCharge> SupabaseRentChargeRepository::createRentCharge(QString workspaceId, QString tenancyId,
                                                                       qint64 amountMinorUnits, QDate dueDate,
                                                                       std::optional<QString> requestKey)
{
    Json parameters = rentChargeToRpcParams(amountMinorUnits, dueDate, tenancyId, workspaceId);
    parameters["p_rent_charge_id"] = textValue(requestKeyOr(requestKey));
    co_return co_await guardedWrite<RentChargeFailure>(&messageFor,
                                                       callCreateRentCharge(m_client, std::move(parameters)));
}

QCoro::Task<QList<RentChargeGenerationResult>> SupabaseRentChargeRepository::generateDueCharges(QString workspaceId)
{
    // The generation books charges: a write, safe to send again (it books what is due and missing).
    co_return co_await guardedWrite<RentChargeFailure>(&messageFor,
                                                       callGenerateDueCharges(m_client, std::move(workspaceId)));
}
