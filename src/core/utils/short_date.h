#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// "5 Mar 2025": the day without a leading zero, the English three-letter month and the year, from
// the date's own calendar fields. The short date of the rent rows and previews.
QString formatShortDate(const QDate& date);
inline QString formatShortDate(const QDateTime& dateTime)
{
    return formatShortDate(dateTime.date());
}
