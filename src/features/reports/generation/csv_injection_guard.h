#pragma once

#include <QString>

// Keeps a text cell of a CSV file from being taken for a formula by a spreadsheet program: a text that
// begins with "=", "+", "-", "@", a tab or a carriage return gets a leading single quote. Used for the
// text cells of report and backup CSV files, never for headers, numbers, money or dates.
QString sanitizeCsvCell(const QString& text);

// Whether a text beginning with `first` gets that quote.
constexpr bool startsLikeAFormula(char16_t first)
{
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}
