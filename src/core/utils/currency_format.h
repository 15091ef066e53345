#pragma once

#include <QString>
#include <QStringView>

// Inserts Indian group separators into the decimal digits of a non-negative whole number:
// the last three digits, then groups of two ("1234567" -> "12,34,567").
QString groupIndian(const QString& digits);

// The shape of every rupee figure: "-" when negative, "₹", the decimal digits of the whole rupees
// (a non-negative number) in Indian grouping, then "." and `paiseDigits` when there are any.
QString rupeeFigure(bool negative, const QString& rupeeDigits, QStringView paiseDigits = {});
