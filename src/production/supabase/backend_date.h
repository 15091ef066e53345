#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The date-only text sent for every date parameter and column: the ISO-8601 form of the
// value cut at the first "T" (YYYY-MM-DD for years 0 to 9999).
QString dateOnly(const QDate& date);
QString dateOnly(const QDateTime& dateTime);

// An instant as the back end's timestamp text: UTC, ISO-8601 with milliseconds and the letter Z
// (2025-03-05T10:20:30.123Z). Archiving writes the moment it happened this way.
QString utcTimestamp(const QDateTime& moment);
