#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Meter readings are integer thousandths of a unit; these are their decimal text forms.

// "12.5" gives 12,500; ".5" 500; "5." 5,000; "-0.25" -250. Surrounding white space is ignored.
// None for an empty text, more than three decimals, a comma, a plus sign, an exponent, more
// than one point, a lone point or minus sign, or a whole part too large for 64 bits.
std::optional<qint64> parseReadingToMilliUnits(const QString& text);

// 12,500 gives "12.5"; 12,000 "12"; 12,050 "12.05"; 5 "0.005"; -500 "-0.5".
QString formatMilliUnitsToReading(qint64 milliUnits);
