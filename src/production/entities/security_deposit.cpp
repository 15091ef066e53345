#include "production/entities/security_deposit.h"

QString securityDepositTransactionLabel(SecurityDepositTransactionType type)
{
    switch (type) {
    case SecurityDepositTransactionType::received:
        return QStringLiteral("Received");
    case SecurityDepositTransactionType::deduction:
        return QStringLiteral("Deduction");
    case SecurityDepositTransactionType::refund:
        return QStringLiteral("Refund");
    }
    return {};
}

qint64 computeSecurityDepositBalance(const QList<SecurityDepositTransaction>& transactions)
{
    qint64 balance = 0;
    for (const SecurityDepositTransaction& transaction : transactions) {
        switch (transaction.type) {
        case SecurityDepositTransactionType::received:
            balance += transaction.amountMinorUnits;
            break;
        case SecurityDepositTransactionType::deduction:
        case SecurityDepositTransactionType::refund:
            balance -= transaction.amountMinorUnits;
            break;
        }
    }
    return balance;
}
