/*
 * Writes a period as text, leaving the order of the two days unchecked.
 */
#include "core/utils/date_period.h"

QString formatDatePeriod(const QDate& first, const QDate& last, QString (*formatDay)(const QDate&),
                         const QString& joiner)
{
    if (first == last)
        return formatDay(first);
    return formatDay(first) + joiner + formatDay(last);
}
