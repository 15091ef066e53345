#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Rupee amounts typed with decimals, and the text a form starts from for a stored amount.

// A typed amount: the number as typed, and its paise.
struct TypedRupees {
    double rupees = 0;
    qint64 paise = 0;
};

// The trimmed text as a decimal number of rupees, with its paise: the number times 100 in double
// precision, rounded half away from zero (7.255 gives 726, 1.005 gives 100). None when the text is
// not a number, is not finite ("inf", "nan"), or its paise do not fit in 64 bits.
std::optional<TypedRupees> parseTypedRupees(const QString& text);

// Paise as rupees written with at least one digit after the point: 800 gives "8.0", 850 "8.5",
// 1234 "12.34", 5 "0.05".
QString editableRupees(qint64 paise);
