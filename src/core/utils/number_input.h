#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Numbers typed into the fields of a form. Nothing is blocked while typing; the form reads the
// text when it validates. Every amount field reads its text through the parsers below, so that what
// is sent is the number typed: a text that is not read as an amount is refused, never taken as 0.
// An amount may be typed as the program writes it: after a rupee sign ("₹1,00,000.50"), its digits
// grouped with commas in the Indian way ("1,00,000") or in threes ("100,000"); commas anywhere else
// ("1,0,0", "1,000,") make the text no amount.

// The largest amount of money, in paise, that a field takes and the back end stores, either side of
// 0: ₹10,00,00,00,000.00. Sums of such amounts stay exact in 64 bits and, up to 9,007 of them at the
// bound, in a JSON number (2^53), in which a total reaches the program. The back end's bound is the
// same (public.amount_within_bound).
inline constexpr qint64 kMaxAmountMinorUnits = 1'000'000'000'000;
inline constexpr const char* kAmountTooLargeMessage = "Enter an amount of at most ₹10,00,00,00,000.00.";

// Whether the trimmed text reads as a finite number whose hundredths lie beyond the bound.
bool exceedsAmountBound(const QString& text);

// What an amount field shows for a text its parser refused: the bound's sentence when the text is a
// number beyond the bound, else `invalidMessage`.
QString refusedAmountMessage(const QString& text, const char* invalidMessage);

// The error an amount field shows for its text, as its rule says it: none when the parser below
// reads the text (parsePositiveHundredths, parseNonNegativeHundredths, parseWholeRupees), else
// refusedAmountMessage(text, invalidMessage).
QString positiveAmountError(const QString& text, const char* invalidMessage);
QString nonNegativeAmountError(const QString& text, const char* invalidMessage);
QString wholeRupeesError(const QString& text, const char* invalidMessage);

// The trimmed text read as a decimal number ("3200", "0.125", "-5", "1e3", "₹1,00,000.50",
// "-₹1,500"); none when it is not a number, is not finite, or is so large that it has no amount
// in paise.
std::optional<double> parseDecimalInput(const QString& text);

// A typed amount that must be above 0 (rupees with decimals, or a rate in per cent), as hundredths
// (paise): none when the text is not a number above 0, when it rounds to no hundredth at all
// ("0.004"; "0.005" gives 1) or when it lies beyond kMaxAmountMinorUnits.
std::optional<qint64> parsePositiveHundredths(const QString& text);

// A typed amount that may be 0, as hundredths: none when the text is not a number, is below 0 or
// lies beyond the bound.
std::optional<qint64> parseNonNegativeHundredths(const QString& text);

// A typed amount in whole rupees, 0 or more: digits with an optional sign and rupee sign, plain or
// grouped ("800", "+12", " 12 ", "1,00,000", "₹15,000"); none for anything else ("12.5",
// "1,000.00", "1,0,0", "-5", "", letters) and for an amount whose paise lie beyond the bound.
std::optional<qint64> parseWholeRupees(const QString& text);

// The trimmed text read as a whole number that is no amount (a count of days): an optional sign and
// digits only ("90", "-1"); none for anything else ("2.5", "1,000", "").
std::optional<qint64> parseWholeNumberInput(const QString& text);

// A typed amount in rupees (or a rate in per cent) as hundredths: times 100 in double precision,
// rounded half away from zero (7.255 gives 726, 1.005 gives 100, 0.125 gives 13).
qint64 hundredthsOf(double value);

// Hundredths written as a decimal number with at least one digit after the point, as a form
// shows a stored amount for editing: 1500000 reads "15000.0", 250 reads "2.5", 5 reads "0.05".
QString decimalTextOfHundredths(qint64 hundredths);
