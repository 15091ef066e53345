#include "core/utils/number_input.h"

#include <QRegularExpression>

#include <cmath>

namespace {
// Beyond this, a value times 100 no longer fits the 64-bit integers that hold paise.
constexpr double kLargestInput = 9.0e16;

// What a typed number reads as before any bound: an optional sign, then an optional rupee sign
// (with blanks after it), then digits. The digits are plain ("3200", "0.125", "1e3") or grouped
// with commas as the program writes amounts: Indian grouping (the last three digits, then groups
// of two: "1,00,000") or groups of three ("100,000"), each with an optional fraction ("1,00,000.50").
// A comma anywhere else ("1,0,0", "1,000,", ",500") makes the text no number. With `wholeOnly`
// the digits are whole: no fraction, no exponent. The number's text without its rupee sign and
// commas, ready for QString::toDouble or toLongLong; none when it is no number.
std::optional<QString> numberText(const QString& text, bool wholeOnly)
{
    static const QRegularExpression framing(QStringLiteral("^([+-]?)(?:₹\\s*)?(.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression grouped(QStringLiteral("^(?:[1-9][0-9]?(?:,[0-9]{2})*,[0-9]{3}"
                                                           "|[1-9][0-9]{0,2}(?:,[0-9]{3})+)(\\.[0-9]*)?$"));
    static const QRegularExpression plainDecimal(QStringLiteral("^[0-9.]"));
    static const QRegularExpression plainWhole(QStringLiteral("^[0-9]+$"));
    const QRegularExpressionMatch framed = framing.match(text.trimmed());
    const QString sign = framed.captured(1);
    QString digits = framed.captured(2);
    if (digits.contains(QLatin1Char(','))) {
        const QRegularExpressionMatch group = grouped.match(digits);
        if (!group.hasMatch() || (wholeOnly && group.capturedLength(1) > 0))
            return std::nullopt;
        digits.remove(QLatin1Char(','));
    } else if (!(wholeOnly ? plainWhole : plainDecimal).match(digits).hasMatch()) {
        return std::nullopt;
    }
    return sign + digits;
}

// The typed text as a finite number, before any bound.
std::optional<double> finiteNumber(const QString& text)
{
    const std::optional<QString> number = numberText(text, false);
    if (!number)
        return std::nullopt;
    bool ok = false;
    const double value = number->toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> parseDecimalInput(const QString& text)
{
    const std::optional<double> value = finiteNumber(text);
    if (!value || std::fabs(*value) > kLargestInput) {
        return std::nullopt;
    }
    return value;
}

bool exceedsAmountBound(const QString& text)
{
    const std::optional<double> value = finiteNumber(text);
    return value && std::fabs(*value) * 100.0 > static_cast<double>(kMaxAmountMinorUnits);
}

QString refusedAmountMessage(const QString& text, const char* invalidMessage)
{
    return QString::fromUtf8(exceedsAmountBound(text) ? kAmountTooLargeMessage : invalidMessage);
}

QString positiveAmountError(const QString& text, const char* invalidMessage)
{
    return parsePositiveHundredths(text) ? QString() : refusedAmountMessage(text, invalidMessage);
}

QString nonNegativeAmountError(const QString& text, const char* invalidMessage)
{
    return parseNonNegativeHundredths(text) ? QString() : refusedAmountMessage(text, invalidMessage);
}

QString wholeRupeesError(const QString& text, const char* invalidMessage)
{
    return parseWholeRupees(text) ? QString() : refusedAmountMessage(text, invalidMessage);
}

std::optional<qint64> parsePositiveHundredths(const QString& text)
{
    const std::optional<double> value = parseDecimalInput(text);
    if (!value || *value <= 0) {
        return std::nullopt;
    }
    const qint64 hundredths = hundredthsOf(*value);
    if (hundredths < 1 || hundredths > kMaxAmountMinorUnits) {
        return std::nullopt;
    }
    return hundredths;
}

std::optional<qint64> parseNonNegativeHundredths(const QString& text)
{
    const std::optional<double> value = parseDecimalInput(text);
    if (!value || *value < 0) {
        return std::nullopt;
    }
    const qint64 hundredths = hundredthsOf(*value);
    if (hundredths > kMaxAmountMinorUnits) {
        return std::nullopt;
    }
    return hundredths;
}

std::optional<qint64> parseWholeRupees(const QString& text)
{
    const std::optional<QString> number = numberText(text, true);
    bool ok = false;
    const qint64 rupees = number ? number->toLongLong(&ok) : 0;
    if (!ok || rupees < 0 || rupees > kMaxAmountMinorUnits / 100) {
        return std::nullopt;
    }
    return rupees;
}

std::optional<qint64> parseWholeNumberInput(const QString& text)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!wholeNumber.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

qint64 hundredthsOf(double value)
{
    return static_cast<qint64>(std::llround(value * 100.0));
}

QString decimalTextOfHundredths(qint64 hundredths)
{
    const bool negative = hundredths < 0;
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(hundredths) : static_cast<quint64>(hundredths);
    const quint64 whole = magnitude / 100;
    const quint64 fraction = magnitude % 100;
    QString text = QString::number(whole) + QLatin1Char('.');
    if (fraction % 10 == 0) {
        text += QString::number(fraction / 10);
    } else {
        text += QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
    }
    return negative ? QLatin1Char('-') + text : text;
}
