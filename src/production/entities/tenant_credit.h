#pragma once

#include "production/entities/enumerations.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

// Money owed back to a tenant.
struct TenantCredit {
    QString id;
    QString tenancyId;
    TenantCreditSource source = TenantCreditSource::prorationOverpayment;
    TenantCreditState state = TenantCreditState::active;
    QDateTime createdAt;
};

struct TenantCreditTransaction {
    TenantCreditTransactionType type = TenantCreditTransactionType::issued;
    qint64 amountMinorUnits = 0;
    std::optional<QString> reason;
};
