#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The date-only text sent for every date parameter and column: the ISO-8601 form of the
// value cut at the first "T" (YYYY-MM-DD for years 0 to 9999).
QString dateOnly(const QDate& date);
QString dateOnly(const QDateTime& dateTime);

// The ISO-8601 date-and-time text of a timestamp as the value stands: date, "T", time with three
// digits of milliseconds; no zone for a local time, "Z" for UTC, the offset for a fixed offset.
QString dateTimeText(const QDateTime& dateTime);
