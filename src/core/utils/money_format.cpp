#include "core/utils/money_format.h"

#include "core/utils/currency_format.h"

#include <cmath>

namespace {

struct RupeesAndPaise {
    bool negative;
    quint64 rupees;
    quint64 paise;
};

// Unsigned negation keeps the most negative qint64 exact: its magnitude fits in a quint64.
quint64 magnitude(qint64 value)
{
    return value < 0 ? quint64(0) - quint64(value) : quint64(value);
}

RupeesAndPaise split(qint64 paise)
{
    const quint64 whole = magnitude(paise);
    return {paise < 0, whole / 100, whole % 100};
}

// Half a rupee or more of paise adds a rupee to the magnitude: halves go away from zero either side.
quint64 roundedRupees(const RupeesAndPaise& parts)
{
    return parts.rupees + (parts.paise >= 50 ? 1 : 0);
}

// 0 to 99, with a leading zero below 10.
QString twoDigits(quint64 value)
{
    const QChar digits[2] = {QChar(u'0' + int(value / 10)), QChar(u'0' + int(value % 10))};
    return QString(digits, 2);
}

} // namespace

QString formatRupeesOfPaise(qint64 paise)
{
    const RupeesAndPaise parts = split(paise);
    const quint64 rupees = roundedRupees(parts);
    return rupeeFigure(parts.negative && rupees != 0, QString::number(rupees));
}

QString formatSignedRupeesOfPaise(qint64 paise)
{
    const RupeesAndPaise parts = split(paise);
    return rupeeFigure(parts.negative, QString::number(roundedRupees(parts)));
}

QString formatInr(double rupees)
{
    if (!std::isfinite(rupees))
        return formatWholeRupees(0);
    const double rounded = std::round(rupees); // halves away from zero
    // The digits of the double itself: exact for every whole number it holds, past qint64 too.
    return rupeeFigure(rounded < 0, QString::number(std::fabs(rounded), 'f', 0));
}

QString formatWholeRupees(qint64 rupees)
{
    return rupeeFigure(rupees < 0, QString::number(magnitude(rupees)));
}

QString formatRupeesWithPaise(qint64 paise)
{
    const RupeesAndPaise parts = split(paise);
    return rupeeFigure(parts.negative, QString::number(parts.rupees), twoDigits(parts.paise));
}

QString formatPlainRupeesWithPaise(qint64 paise)
{
    const RupeesAndPaise parts = split(paise);
    return (parts.negative ? QStringLiteral("-") : QString()) + QString::number(parts.rupees) + QLatin1Char('.') +
           twoDigits(parts.paise);
}
