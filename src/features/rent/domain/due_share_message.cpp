#include "features/rent/domain/due_share_message.h"

#include "core/utils/money_format.h"
#include "features/rent/domain/receipt_formatting.h"

#include <QStringList>

QString buildDueShareMessage(const TenancyDueStatement& statement)
{
    QStringList lines;
    lines << QStringLiteral("Payment Due — Ulmora") << QString() << QStringLiteral("Tenant: ") + statement.tenantName;

    QStringList unitParts;
    for (const std::optional<QString>& part : {statement.propertyName, statement.unitLabel}) {
        if (part && !part->isEmpty())
            unitParts << *part;
    }
    if (!unitParts.isEmpty())
        lines << QStringLiteral("Unit: ") + unitParts.join(QStringLiteral(" • "));

    lines << QStringLiteral("As of: ") + formatReceiptDate(statement.asOf) << QString();

    const auto amountLine = [&lines](const char* caption, qint64 paise) {
        if (paise > 0)
            lines << QLatin1String(caption) + formatRupeesWithPaise(paise);
    };
    amountLine("Rent: ", statement.rentDueMinorUnits);
    amountLine("Utilities: ", statement.utilitiesDueMinorUnits);
    amountLine("Late fees: ", statement.lateFeesDueMinorUnits);
    amountLine("Other charges: ", statement.otherChargesDueMinorUnits);

    lines << QString() << QStringLiteral("Total Due: ") + formatRupeesWithPaise(statement.totalDueMinorUnits());
    amountLine("Overdue Rent: ", statement.overdueRentMinorUnits);

    lines << QString() << QStringLiteral("Please arrange payment at your earliest convenience.") << QString()
          << QStringLiteral("Thank you.");
    return lines.join(QLatin1Char('\n'));
}
