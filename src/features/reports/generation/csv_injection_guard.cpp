/*
 * Puts a quote before text that looks like a formula and returns other text unchanged.
 */
#include "features/reports/generation/csv_injection_guard.h"

QString sanitizeCsvCell(const QString& text)
{
    // Emptiness is tested first because front() needs a character.
    if (text.isEmpty() || !startsLikeAFormula(text.front().unicode()))
        return text;
    return QLatin1Char('\'') + text;
}
