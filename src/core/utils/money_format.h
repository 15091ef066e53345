#pragma once

#include <QString>
#include <QtGlobal>

// Money as text, from integer paise (or whole rupees), exact for every qint64; formatInr takes a
// rupee amount as a number. Every page, row,
// dialog, document and message writes money through these forms; all but the plain one share the
// shape of rupeeFigure (currency_format.h): "-" before a negative amount, "₹", the rupees in Indian
// grouping, and "." with two digits of paise where the form shows paise.

// Paise as whole rupees, rounded half away from zero: 1,23,450 paise read "₹1,235", -250 read
// "-₹3". An amount that rounds to nothing reads "₹0", without a sign.
QString formatRupeesOfPaise(qint64 paise);

// The same figure for the amount's absolute value, with "-" before it whenever the amount is below
// zero, also when it rounds to nothing (-40 paise read "-₹0"): a line that takes money off a total
// keeps its minus sign.
QString formatSignedRupeesOfPaise(qint64 paise);

// A rupee amount as a number (paise divided by 100), rounded to whole rupees half away from zero:
// 999.5 reads "₹1,000", -2.5 reads "-₹3", -0.4 reads "₹0" (nothing is left to sign). Pages holding
// paise as integers write them with formatRupeesOfPaise, which gives the same figure. A value that
// is not a finite number reads "₹0".
QString formatInr(double rupees);

// An amount held in whole rupees, or paise with the paise already dropped: 1234567 reads
// "₹12,34,567". Nothing is rounded.
QString formatWholeRupees(qint64 rupees);

// Paise as rupees with two digits of paise: 123456789 read "₹12,34,567.89", -1 reads "-₹0.01" (the
// sign comes from the paise).
QString formatRupeesWithPaise(qint64 paise);

// Paise as a plain decimal number of rupees, as data files carry it: no rupee sign, no grouping,
// "-" when negative. 123456789 read "1234567.89", -5 read "-0.05".
QString formatPlainRupeesWithPaise(qint64 paise);
