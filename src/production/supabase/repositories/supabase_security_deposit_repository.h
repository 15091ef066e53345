#pragma once

#include "production/repositories/security_deposit_repository.h"

class BackendError;
class SupabaseClient;

// SecurityDepositRepository over the back end: the tables security_deposits and
// security_deposit_transactions, written directly.
class SupabaseSecurityDepositRepository : public SecurityDepositRepository {
public:
    explicit SupabaseSecurityDepositRepository(SupabaseClient& client);

    QCoro::Task<std::optional<SecurityDeposit>> getDeposit(QString workspaceId, QString tenancyId) override;
    QCoro::Task<QList<SecurityDepositTransaction>> getTransactions(QString depositId) override;
    QCoro::Task<SecurityDeposit> createDeposit(QString workspaceId, QString unitId, QString tenancyId,
                                               qint64 agreedAmountMinorUnits,
                                               std::optional<QString> requestKey = std::nullopt) override;
    QCoro::Task<SecurityDepositTransaction> addTransaction(QString workspaceId, QString depositId,
                                                           SecurityDepositTransactionType type, qint64 amountMinorUnits,
                                                           QDate transactionDate, std::optional<QString> reason,
                                                           std::optional<QString> requestKey = std::nullopt) override;
    QCoro::Task<SecurityDeposit> settle(QString depositId) override;

    // The sentence of a SecurityDepositFailure for a back-end error.
    static QString messageFor(const BackendError& error);

private:
    SupabaseClient& m_client;
};
