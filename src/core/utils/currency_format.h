#pragma once

#include <QString>

// Whole-rupee amount for page figures: rounded half away from zero, "-" before "₹",
// Indian digit grouping, no paise. Callers pass paise divided by 100.
// A value that is not a finite number is shown as "₹0".
QString formatInr(double rupees);

// Inserts Indian group separators into the decimal digits of a non-negative whole number:
// the last three digits, then groups of two ("1234567" -> "12,34,567").
QString groupIndian(const QString& digits);
