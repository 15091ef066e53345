#include "core/utils/currency_format.h"

#include <cmath>

QString groupIndian(const QString& digits)
{
    if (digits.size() <= 3)
        return digits;
    const QString head = digits.left(digits.size() - 3);
    const QString tail = digits.right(3);
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 2);
    const qsizetype lead = head.size() % 2;
    if (lead)
        grouped += head.left(lead);
    for (qsizetype i = lead; i < head.size(); i += 2) {
        if (!grouped.isEmpty())
            grouped += QLatin1Char(',');
        grouped += head.mid(i, 2);
    }
    grouped += QLatin1Char(',');
    grouped += tail;
    return grouped;
}

QString formatInr(double rupees)
{
    if (!std::isfinite(rupees))
        return QStringLiteral("₹0");
    const double rounded = std::round(rupees); // halves away from zero
    const bool negative = rounded < 0;
    // Formatting the double itself keeps every magnitude exact without an integer conversion.
    const QString digits = QString::number(std::fabs(rounded), 'f', 0);
    return (negative ? QStringLiteral("-₹") : QStringLiteral("₹")) + groupIndian(digits);
}
