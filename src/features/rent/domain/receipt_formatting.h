#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// "05/03/2026": the date's own day, month and year.
QString formatReceiptDate(const QDate& date);
inline QString formatReceiptDate(const QDateTime& dateTime) { return formatReceiptDate(dateTime.date()); }

// "March 2026": the full English month name and the year.
QString formatMonthYear(const QDate& date);
inline QString formatMonthYear(const QDateTime& dateTime) { return formatMonthYear(dateTime.date()); }
