#include "production/supabase/repositories/supabase_security_deposit_repository.h"

#include "platform/supabase/supabase_client.h"
#include "production/repositories/security_deposit_failure.h"
#include "production/supabase/backend_date.h"
#include "production/supabase/mappers/row_reading.h"
#include "production/supabase/mappers/security_deposit_mapper.h"
#include "production/supabase/repositories/error_message_rules.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/keyed_writes.h"
#include "production/supabase/repositories/row_requests.h"

namespace {

constexpr ErrorMessageRule kSecurityDepositRules[] = {
    {"42501", {}, RepositoryFailure::kPermissionMessage},
    kAmountBoundRule,
    {"23505", {}, "This tenancy already has a security deposit."},
    {"23503", {}, "That unit and tenancy do not match. Please try again."},
    {"23514", {"deduction_reason_chk"}, "Enter a reason for this deduction."},
    {"P0001", {"already settled"}, "This security deposit is already settled — no further transactions are allowed."},
    {"P0001", {"insufficient active refundable balance"}, "That amount is more than the current refundable balance."},
    {"P0001",
     {"still refundable"},
     "This deposit still has a refundable balance — record a final deduction or refund before settling."},
    {"P0001", {"immutable"}, "That field can't be changed once set."},
    {"P0001", {"cannot change once settled"}, "A settled security deposit cannot be reopened."},
    {"P0001",
     {kKeyUsedForOtherValues, "different security_deposits row"},
     "This security deposit was already set up with other details. Close the dialog and check the deposit."},
    {"P0001",
     {kKeyUsedForOtherValues, "different security_deposit_transactions row"},
     "This transaction was already recorded with other details. Close the dialog and check the history."},
};
constexpr const char* kSecurityDepositFallback = "Something went wrong saving this. Please try again.";

QCoro::Task<std::optional<SecurityDeposit>> fetchDeposit(SupabaseClient& client, QString workspaceId, QString tenancyId)
{
    PostgrestQuery query = client.from(QStringLiteral("security_deposits"));
    query.select().eq(QStringLiteral("workspace_id"), workspaceId).eq(QStringLiteral("tenancy_id"), tenancyId).limit(1);
    const Json rows = co_await query.execute();
    const QList<SecurityDeposit> deposits = mapRows(rows, securityDepositFromRow);
    if (deposits.isEmpty())
        co_return std::nullopt;
    co_return deposits.first();
}

QCoro::Task<QList<SecurityDepositTransaction>> fetchTransactions(SupabaseClient& client, QString depositId)
{
    PostgrestQuery query = client.from(QStringLiteral("security_deposit_transactions"));
    query.select()
        .eq(QStringLiteral("security_deposit_id"), depositId)
        .isNull(QStringLiteral("archived_at"))
        .order(QStringLiteral("transaction_date"))
        .order(QStringLiteral("created_at"));
    co_return co_await mappedRows(std::move(query), &securityDepositTransactionFromRow);
}

QCoro::Task<SecurityDeposit> writeDeposit(PostgrestQuery query)
{
    co_return securityDepositFromRow(co_await query.single());
}

QCoro::Task<SecurityDepositTransaction> writeTransaction(PostgrestQuery query)
{
    co_return securityDepositTransactionFromRow(co_await query.single());
}

} // namespace

SupabaseSecurityDepositRepository::SupabaseSecurityDepositRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabaseSecurityDepositRepository::messageFor(const BackendError& error)
{
    return chooseErrorMessage(error, kSecurityDepositRules, kSecurityDepositFallback);
}

QCoro::Task<std::optional<SecurityDeposit>> SupabaseSecurityDepositRepository::getDeposit(QString workspaceId,
                                                                                          QString tenancyId)
{
    co_return co_await guarded<SecurityDepositFailure>(
        &messageFor, fetchDeposit(m_client, std::move(workspaceId), std::move(tenancyId)));
}

QCoro::Task<QList<SecurityDepositTransaction>> SupabaseSecurityDepositRepository::getTransactions(QString depositId)
{
    co_return co_await guarded<SecurityDepositFailure>(&messageFor, fetchTransactions(m_client, std::move(depositId)));
}

QCoro::Task<SecurityDeposit> SupabaseSecurityDepositRepository::createDeposit(QString workspaceId, QString unitId,
                                                                              QString tenancyId,
                                                                              qint64 agreedAmountMinorUnits,
                                                                              std::optional<QString> requestKey)
{
    Json row = Json::object();
    row["workspace_id"] = textValue(workspaceId);
    row["unit_id"] = textValue(unitId);
    row["tenancy_id"] = textValue(tenancyId);
    row["agreed_amount_minor_units"] = agreedAmountMinorUnits;
    PostgrestQuery query = m_client.from(QStringLiteral("security_deposits"));
    query.insertOnce(withRowId(requestKeyOr(requestKey), row)).select();
    co_return co_await guardedWrite<SecurityDepositFailure>(&messageFor, writeDeposit(std::move(query)));
}

QCoro::Task<SecurityDepositTransaction> SupabaseSecurityDepositRepository::addTransaction(
    QString workspaceId, QString depositId, SecurityDepositTransactionType type, qint64 amountMinorUnits,
    QDate transactionDate, std::optional<QString> reason, std::optional<QString> requestKey)
{
    Json row = Json::object();
    row["workspace_id"] = textValue(workspaceId);
    row["security_deposit_id"] = textValue(depositId);
    row["transaction_type"] = textValue(wireWord(type));
    row["amount_minor_units"] = amountMinorUnits;
    row["transaction_date"] = textValue(dateOnly(transactionDate));
    row["reason"] = optionalTextValue(reason);
    PostgrestQuery query = m_client.from(QStringLiteral("security_deposit_transactions"));
    query.insertOnce(withRowId(requestKeyOr(requestKey), row)).select();
    co_return co_await guardedWrite<SecurityDepositFailure>(&messageFor, writeTransaction(std::move(query)));
}

QCoro::Task<SecurityDeposit> SupabaseSecurityDepositRepository::settle(QString depositId)
{
    Json row = Json::object();
    row["state"] = "settled";
    PostgrestQuery query = m_client.from(QStringLiteral("security_deposits"));
    query.update(std::move(row)).eq(QStringLiteral("id"), depositId).select();
    co_return co_await guardedWrite<SecurityDepositFailure>(&messageFor, writeDeposit(std::move(query)));
}
