#pragma once

#include <QDate>
#include <QString>

// A period of days as text: its first and last day, each written by `formatDay`, joined by
// `joiner`; a period that begins and ends on the same day is that one day ("9 Dec 2026", never
// "9 Dec 2026 – 9 Dec 2026"). Every billing and rent period the program writes is written here.
QString formatDatePeriod(const QDate& first, const QDate& last, QString (*formatDay)(const QDate&),
                         const QString& joiner);
