#include "core/utils/number_input.h"

#include <QRegularExpression>

#include <cmath>

namespace {
// Beyond this, a value times 100 no longer fits the 64-bit integers that hold paise.
constexpr double kLargestInput = 9.0e16;
} // namespace

std::optional<double> parseDecimalInput(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > kLargestInput) {
        return std::nullopt;
    }
    return value;
}

bool exceedsAmountBound(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) && std::fabs(value) * 100.0 > static_cast<double>(kMaxAmountMinorUnits);
}

QString refusedAmountMessage(const QString& text, const char* invalidMessage)
{
    return QString::fromUtf8(exceedsAmountBound(text) ? kAmountTooLargeMessage : invalidMessage);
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
    const std::optional<qint64> rupees = parseWholeNumberInput(text);
    if (!rupees || *rupees < 0 || *rupees > kMaxAmountMinorUnits / 100) {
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
