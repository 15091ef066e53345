#pragma once

#include "production/entities/enumerations.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

struct SecurityDeposit {
    QString id;
    qint64 agreedAmountMinorUnits = 0;
    SecurityDepositState state = SecurityDepositState::active;
};

struct SecurityDepositTransaction {
    SecurityDepositTransactionType type = SecurityDepositTransactionType::received;
    qint64 amountMinorUnits = 0; // the type gives its sign in the balance
    QDate transactionDate;
    std::optional<QString> reason;
};

// "Received", "Deduction" or "Refund", as the deposit page and the reports name a movement.
QString securityDepositTransactionLabel(SecurityDepositTransactionType type);

// Received minus deductions minus refunds, in paise; may be negative.
qint64 computeSecurityDepositBalance(const QList<SecurityDepositTransaction>& transactions);
