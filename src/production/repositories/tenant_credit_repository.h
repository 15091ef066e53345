#pragma once

#include "production/entities/tenant_credit.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <optional>

// Credits owed back to tenants and their movements. Failures are TenantCreditFailure.
class TenantCreditRepository {
public:
    virtual ~TenantCreditRepository() = default;

    // Every credit of the workspace, newest first.
    virtual QCoro::Task<QList<TenantCredit>> getCreditsForWorkspace(QString workspaceId) = 0;
    // The tenancy's credit, if it has one.
    virtual QCoro::Task<std::optional<TenantCredit>> getCredit(QString workspaceId, QString tenancyId) = 0;
    // The credit's movements, newest first.
    virtual QCoro::Task<QList<TenantCreditTransaction>> getTransactions(QString creditId) = 0;
    // Pays part or all of a credit back to the tenant; the refund transaction it booked. A
    // `refundKey` (a UUID made once for one submission) becomes the transaction's id: a try whose
    // key is already booked answers with that refund instead of booking another.
    virtual QCoro::Task<TenantCreditTransaction> refundCredit(QString workspaceId, QString creditId,
                                                              qint64 amountMinorUnits, QDate transactionDate,
                                                              std::optional<QString> reason,
                                                              std::optional<QString> refundKey = std::nullopt) = 0;
};
