#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A whole number typed by the user: the text without surrounding white space, an optional sign and
// decimal digits only (no decimal point, no digit grouping). Nothing when the text is anything else
// or does not fit in 64 bits.
std::optional<qint64> parseWholeNumber(const QString& text);
