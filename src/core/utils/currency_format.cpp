#include "core/utils/currency_format.h"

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
