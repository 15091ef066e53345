#include "production/meter_reading.h"

#include <limits>

namespace {

bool allDigits(QStringView part)
{
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

std::optional<qint64> parseReadingToMilliUnits(const QString& text)
{
    QStringView rest = QStringView(text).trimmed();
    if (rest.isEmpty())
        return std::nullopt;
    const bool negative = rest.startsWith(QLatin1Char('-'));
    if (negative)
        rest = rest.mid(1);

    const qsizetype point = rest.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? rest : rest.left(point);
    const QStringView fraction = point < 0 ? QStringView() : rest.mid(point + 1);
    if (fraction.contains(QLatin1Char('.')))
        return std::nullopt;
    if ((whole.isEmpty() && fraction.isEmpty()) || fraction.size() > 3 || !allDigits(whole) || !allDigits(fraction))
        return std::nullopt;

    // Accumulate as a non-positive number so that the most negative value still fits.
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (const QChar c : whole) {
        const int digit = c.unicode() - '0';
        if (value < (kMin + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (value < kMin / 1000)
        return std::nullopt;
    value *= 1000;
    int thousandths = 0;
    for (qsizetype i = 0; i < 3; ++i)
        thousandths = thousandths * 10 + (i < fraction.size() ? fraction[i].unicode() - '0' : 0);
    if (value < kMin + thousandths)
        return std::nullopt;
    value -= thousandths;

    if (negative)
        return value;
    if (value == kMin)
        return std::nullopt;
    return -value;
}

QString formatMilliUnitsToReading(qint64 milliUnits)
{
    // Unsigned arithmetic: the magnitude of the most negative value does not fit in qint64.
    const quint64 magnitude = milliUnits < 0 ? quint64(0) - quint64(milliUnits) : quint64(milliUnits);
    QString text = milliUnits < 0 ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 1000);
    const quint64 remainder = magnitude % 1000;
    if (remainder != 0) {
        QString digits = QStringLiteral("%1").arg(remainder, 3, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return text;
}
