#include "features/reports/generation/report_document.h"

#include "core/utils/currency_format.h"

namespace {

struct RupeesAndPaise {
    bool negative;
    quint64 rupees;
    quint64 paise;
};

RupeesAndPaise split(qint64 paise)
{
    // Unsigned negation keeps the most negative value exact.
    const quint64 magnitude = paise < 0 ? quint64(0) - quint64(paise) : quint64(paise);
    return {paise < 0, magnitude / 100, magnitude % 100};
}

QString twoDigits(quint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString ReportDocument::formatRupeeSymbol(qint64 paise)
{
    const RupeesAndPaise parts = split(paise);
    return (parts.negative ? QStringLiteral("-₹") : QStringLiteral("₹")) + groupIndian(QString::number(parts.rupees))
         + QLatin1Char('.') + twoDigits(parts.paise);
}

QString ReportDocument::formatRupeeDecimal(qint64 paise)
{
    const RupeesAndPaise parts = split(paise);
    return (parts.negative ? QStringLiteral("-") : QString()) + QString::number(parts.rupees) + QLatin1Char('.')
         + twoDigits(parts.paise);
}

QString ReportDocument::formatIsoDate(const QDate& date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}
