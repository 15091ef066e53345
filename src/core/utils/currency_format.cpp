#include "core/utils/currency_format.h"

#include <cmath>

QString groupIndian(const QString& digits)
{
    const qsizetype size = digits.size();
    if (size <= 3)
        return digits;
    // A comma before the last three digits, and before every second digit ahead of them.
    QString grouped;
    grouped.reserve(size + size / 2);
    const qsizetype head = size - 3;
    for (qsizetype i = 0; i < head; ++i) {
        if (i > 0 && (head - i) % 2 == 0)
            grouped += QLatin1Char(',');
        grouped += digits[i];
    }
    grouped += QLatin1Char(',');
    grouped += QStringView(digits).sliced(head);
    return grouped;
}

QString rupeeFigure(bool negative, const QString& rupeeDigits, QStringView paiseDigits)
{
    QString figure = (negative ? QStringLiteral("-₹") : QStringLiteral("₹")) + groupIndian(rupeeDigits);
    if (!paiseDigits.isEmpty()) {
        figure += QLatin1Char('.');
        figure += paiseDigits;
    }
    return figure;
}

QString formatInr(double rupees)
{
    if (!std::isfinite(rupees))
        return QStringLiteral("₹0");
    const double rounded = std::round(rupees); // halves away from zero
    // Formatting the double itself keeps every magnitude exact without an integer conversion.
    return rupeeFigure(rounded < 0, QString::number(std::fabs(rounded), 'f', 0));
}
