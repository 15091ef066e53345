#include "production/entities/security_deposit.h"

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
