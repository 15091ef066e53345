#include "production/supabase/repositories/supabase_tenant_credit_repository.h"

#include "platform/supabase/supabase_client.h"
#include "production/repositories/tenant_credit_failure.h"
#include "production/supabase/backend_date.h"
#include "production/supabase/mappers/row_reading.h"
#include "production/supabase/mappers/tenant_credit_mapper.h"
#include "production/supabase/repositories/error_message_rules.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/row_requests.h"

namespace {

constexpr ErrorMessageRule kTenantCreditRules[] = {
    {"42501", {}, RepositoryFailure::kPermissionMessage},
    kAmountBoundRule,
    {"23514", {}, "Enter a valid amount."},
    {"P0001", {"insufficient active credit balance"}, "That amount is more than this credit's remaining balance."},
    {"P0001",
     {"refund key", "already used"},
     "This refund was already recorded with other details. Close the dialog and check the refund history."},
    {"P0001", {"not found"}, "That tenant credit could not be found. Please try again."},
    {"P0001", {"not a member of workspace"}, RepositoryFailure::kPermissionMessage},
};
constexpr const char* kTenantCreditFallback = "Something went wrong recording this refund. Please try again.";

QCoro::Task<QList<TenantCredit>> fetchCredits(PostgrestQuery query)
{
    co_return co_await mappedRows(std::move(query), &tenantCreditFromRow);
}

QCoro::Task<std::optional<TenantCredit>> fetchCredit(PostgrestQuery query)
{
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return tenantCreditFromRow(*row);
}

QCoro::Task<QList<TenantCreditTransaction>> fetchTransactions(PostgrestQuery query)
{
    co_return co_await mappedRows(std::move(query), &tenantCreditTransactionFromRow);
}

QCoro::Task<TenantCreditTransaction> callRefund(SupabaseClient& client, Json parameters)
{
    co_return tenantCreditTransactionFromRow(
        co_await client.rpc(QStringLiteral("refund_tenant_credit"), std::move(parameters)));
}

} // namespace

SupabaseTenantCreditRepository::SupabaseTenantCreditRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabaseTenantCreditRepository::messageFor(const BackendError& error)
{
    return chooseErrorMessage(error, kTenantCreditRules, kTenantCreditFallback);
}

QCoro::Task<QList<TenantCredit>> SupabaseTenantCreditRepository::getCreditsForWorkspace(QString workspaceId)
{
    PostgrestQuery query = m_client.from(QStringLiteral("tenant_credits"));
    query.select().eq(QStringLiteral("workspace_id"), workspaceId).order(QStringLiteral("created_at"));
    co_return co_await guarded<TenantCreditFailure>(&messageFor, fetchCredits(std::move(query)));
}

QCoro::Task<std::optional<TenantCredit>> SupabaseTenantCreditRepository::getCredit(QString workspaceId,
                                                                                   QString tenancyId)
{
    PostgrestQuery query = m_client.from(QStringLiteral("tenant_credits"));
    query.select().eq(QStringLiteral("workspace_id"), workspaceId).eq(QStringLiteral("tenancy_id"), tenancyId);
    co_return co_await guarded<TenantCreditFailure>(&messageFor, fetchCredit(std::move(query)));
}

QCoro::Task<QList<TenantCreditTransaction>> SupabaseTenantCreditRepository::getTransactions(QString creditId)
{
    PostgrestQuery query = m_client.from(QStringLiteral("tenant_credit_transactions"));
    query.select().eq(QStringLiteral("tenant_credit_id"), creditId).order(QStringLiteral("created_at"));
    co_return co_await guarded<TenantCreditFailure>(&messageFor, fetchTransactions(std::move(query)));
}

QCoro::Task<TenantCreditTransaction> SupabaseTenantCreditRepository::refundCredit(QString workspaceId, QString creditId,
                                                                                  qint64 amountMinorUnits,
                                                                                  QDate transactionDate,
                                                                                  std::optional<QString> reason,
                                                                                  std::optional<QString> refundKey)
{
    Json parameters = Json::object();
    parameters["p_workspace_id"] = textValue(workspaceId);
    parameters["p_tenant_credit_id"] = textValue(creditId);
    parameters["p_amount_minor_units"] = amountMinorUnits;
    parameters["p_transaction_date"] = textValue(dateOnly(transactionDate));
    parameters["p_reason"] = optionalTextValue(reason);
    if (refundKey)
        parameters["p_refund_id"] = textValue(*refundKey);
    co_return co_await guardedWrite<TenantCreditFailure>(&messageFor, callRefund(m_client, std::move(parameters)));
}
