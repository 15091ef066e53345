#include "features/rent/domain/receipt_formatting.h"

#include <array>

QString formatReceiptDate(const QDate& date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString formatMonthYear(const QDate& date)
{
    static constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",
                                                           "May",     "June",     "July",      "August",
                                                           "September", "October", "November", "December"};
    if (!date.isValid())
        return QString();
    return QString::fromLatin1(kMonths[date.month() - 1]) + QLatin1Char(' ') + QString::number(date.year());
}
