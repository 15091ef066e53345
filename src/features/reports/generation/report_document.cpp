#include "features/reports/generation/report_document.h"

#include "core/utils/money_format.h"

#include <QLocale>

#include <cmath>

namespace {

QChar digit(int value)
{
    return QChar(u'0' + value);
}

} // namespace

QString ReportDocument::formatRupeeSymbol(qint64 paise)
{
    return formatRupeesWithPaise(paise);
}

QString ReportDocument::formatRupeeDecimal(qint64 paise)
{
    return formatPlainRupeesWithPaise(paise);
}

QString ReportDocument::formatIsoDate(const QDate& date)
{
    // A long report has a date in every row: the four-digit years, all there are in practice, are
    // written out directly.
    const int year = date.year();
    if (year >= 0 && year <= 9999) {
        const int month = date.month();
        const int day = date.day();
        const QChar text[10] = {digit(year / 1000), digit(year / 100 % 10), digit(year / 10 % 10), digit(year % 10),
                                QLatin1Char('-'),   digit(month / 10),      digit(month % 10),     QLatin1Char('-'),
                                digit(day / 10),    digit(day % 10)};
        return QString(text, 10);
    }
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString ReportDocument::formatDecimal(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const double magnitude = std::fabs(value);
    // The fixed form is the readable one over the range of real amounts and readings; beyond it the
    // exponent form keeps the text short.
    if (magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
        QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
        if (!text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0");
        if (text.startsWith(QLatin1Char('-')) && magnitude == 0.0)
            text.remove(0, 1);
        return text;
    }
    QString text = QString::number(value, 'e', QLocale::FloatingPointShortest);
    const qsizetype exponent = text.indexOf(QLatin1Char('e'));
    if (!text.left(exponent).contains(QLatin1Char('.')))
        text.insert(exponent, QStringLiteral(".0"));
    return text;
}
