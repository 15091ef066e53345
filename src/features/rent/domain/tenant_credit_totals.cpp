#include "features/rent/domain/tenant_credit_totals.h"

#include <QStringList>

TenantCreditTotals tenantCreditTotals(const QList<TenantCreditTransaction>& transactions)
{
    TenantCreditTotals totals;
    for (const TenantCreditTransaction& transaction : transactions) {
        if (transaction.type == TenantCreditTransactionType::issued)
            totals.issued += transaction.amountMinorUnits;
        else
            totals.refunded += transaction.amountMinorUnits;
    }
    return totals;
}

QString propertyAndUnitLine(const QString& propertyName, const QString& unitLabel)
{
    QStringList parts;
    if (!propertyName.isEmpty())
        parts.append(propertyName);
    if (!unitLabel.isEmpty())
        parts.append(unitLabel);
    return parts.join(QStringLiteral(" • "));
}
