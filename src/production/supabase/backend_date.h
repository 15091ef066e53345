#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The date-only text sent for every date parameter and column: the ISO-8601 form of the
// value cut at the first "T" (YYYY-MM-DD for years 0 to 9999).
QString dateOnly(const QDate& date);
QString dateOnly(const QDateTime& dateTime);
