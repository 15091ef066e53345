/*
 * Converts between rupee text and integer paise: typed text is read through a double, while stored
 * paise are written with integer arithmetic only.
 */
#include "core/utils/rupee_input.h"

#include <QLocale>

#include <cmath>
#include <limits>

std::optional<TypedRupees> parseTypedRupees(const QString& text)
{
    // The C locale reads a point as the decimal sign whatever the system's locale; "1,000" is
    // refused.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double rupees = c.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(rupees))
        return std::nullopt;
    const double paise = std::round(rupees * 100); // halves away from zero
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // Tested before the cast, which is undefined for a double outside qint64's range; a huge
    // finite amount can become infinite when multiplied by 100.
    if (!std::isfinite(paise) || paise >= kLimit || paise < -kLimit)
        return std::nullopt;
    return TypedRupees{rupees, static_cast<qint64>(paise)};
}

QString editableRupees(qint64 paise)
{
    const bool negative = paise < 0;
    // Unsigned arithmetic keeps the most negative value whole.
    const quint64 magnitude = negative ? quint64(0) - quint64(paise) : quint64(paise);
    const quint64 whole = magnitude / 100;
    const quint64 fraction = magnitude % 100;
    // The sign is written apart because `whole` is 0 below one rupee: -5 gives "-0.05".
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::number(whole);
    out += QLatin1Char('.');
    if (fraction == 0)
        out += QLatin1Char('0');
    else if (fraction % 10 == 0)
        out += QString::number(fraction / 10);
    else
        out += QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
    return out;
}
