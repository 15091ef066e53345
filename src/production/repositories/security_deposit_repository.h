#pragma once

#include "production/entities/enumerations.h"
#include "production/entities/security_deposit.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <optional>

// A tenancy's security deposit and its movements. Failures are SecurityDepositFailure.
class SecurityDepositRepository {
public:
    virtual ~SecurityDepositRepository() = default;

    // Nothing when the tenancy has no deposit.
    virtual QCoro::Task<std::optional<SecurityDeposit>> getDeposit(QString workspaceId, QString tenancyId) = 0;
    // The movements in use, the latest transaction date first, then the newest.
    virtual QCoro::Task<QList<SecurityDepositTransaction>> getTransactions(QString depositId) = 0;
    // A `requestKey` (production/repositories/request_key.h) becomes the new row's id: a try whose
    // key is stored already answers with that row.
    virtual QCoro::Task<SecurityDeposit> createDeposit(QString workspaceId, QString unitId, QString tenancyId,
                                                       qint64 agreedAmountMinorUnits,
                                                       std::optional<QString> requestKey = std::nullopt) = 0;
    virtual QCoro::Task<SecurityDepositTransaction>
    addTransaction(QString workspaceId, QString depositId, SecurityDepositTransactionType type, qint64 amountMinorUnits,
                   QDate transactionDate, std::optional<QString> reason,
                   std::optional<QString> requestKey = std::nullopt) = 0;
    virtual QCoro::Task<SecurityDeposit> settle(QString depositId) = 0;
};
