#pragma once

#include "production/repositories/tenant_credit_repository.h"

class BackendError;
class SupabaseClient;

// TenantCreditRepository over the back end: the tables tenant_credits and
// tenant_credit_transactions (read only) and the server function refund_tenant_credit.
class SupabaseTenantCreditRepository : public TenantCreditRepository {
public:
    explicit SupabaseTenantCreditRepository(SupabaseClient& client);

    QCoro::Task<QList<TenantCredit>> getCreditsForWorkspace(QString workspaceId) override;
    QCoro::Task<std::optional<TenantCredit>> getCredit(QString workspaceId, QString tenancyId) override;
    QCoro::Task<QList<TenantCreditTransaction>> getTransactions(QString creditId) override;
    QCoro::Task<TenantCreditTransaction> refundCredit(QString workspaceId, QString creditId, qint64 amountMinorUnits,
                                                      QDate transactionDate, std::optional<QString> reason,
                                                      std::optional<QString> refundKey = std::nullopt) override;

    // The sentence of a TenantCreditFailure for a back-end error.
    static QString messageFor(const BackendError& error);

private:
    SupabaseClient& m_client;
};
