#include "production/supabase/backend_date.h"

QString dateOnly(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

QString dateOnly(const QDateTime& dateTime)
{
    const QString iso = dateTime.toString(Qt::ISODate);
    const qsizetype t = iso.indexOf(QLatin1Char('T'));
    return t < 0 ? iso : iso.left(t);
}

QString dateTimeText(const QDateTime& dateTime)
{
    return dateTime.toString(Qt::ISODateWithMs);
}
