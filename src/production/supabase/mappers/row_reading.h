#pragma once

#include "core/models/wire_enum.h"
#include "production/supabase/mappers/row_errors.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reading rules shared by every row mapper. A row is a JSON object with text keys; `column`
// is the key read and is named in every error. Missing and null are the same for optional
// columns; a required column that is missing, null or of another type is a RowTypeError.

// Throws RowTypeError unless `row` is a JSON object.
void requireObject(const nlohmann::ordered_json& row, std::string_view what = "row");

// The value of `column`, or nullptr when the key is missing or its value is null.
const nlohmann::ordered_json* columnValue(const nlohmann::ordered_json& row, std::string_view column);

QString requiredText(const nlohmann::ordered_json& row, std::string_view column);
// A text column read only to check it: the errors of requiredText, and no text made of it.
void checkText(const nlohmann::ordered_json& row, std::string_view column);
std::optional<QString> optionalText(const nlohmann::ordered_json& row, std::string_view column);

bool requiredBool(const nlohmann::ordered_json& row, std::string_view column);

// A JSON number written without a decimal point (or exponent). 1200.0 is an error.
qint64 requiredInteger(const nlohmann::ordered_json& row, std::string_view column);
std::optional<qint64> optionalInteger(const nlohmann::ordered_json& row, std::string_view column);
// The same, range-checked to int (counts and days).
int requiredInt(const nlohmann::ordered_json& row, std::string_view column);

// Any JSON number; the integer part is kept, truncated toward zero (1999.9 gives 1999, -5.5 gives -5).
qint64 truncatedNumber(const nlohmann::ordered_json& value, std::string_view column);
qint64 requiredTruncatedNumber(const nlohmann::ordered_json& row, std::string_view column);
std::optional<qint64> optionalTruncatedNumber(const nlohmann::ordered_json& row, std::string_view column);

// ISO-8601 timestamps. A text with a zone offset (or Z) names an instant and is returned in
// local time; a text without one keeps the wall-clock fields it was written with; a date
// without a time is local midnight of that day. Anything else is a RowFormatError.
QDateTime parseBackendDateTime(const QString& text, std::string_view column);
QDateTime requiredDateTime(const nlohmann::ordered_json& row, std::string_view column);
std::optional<QDateTime> optionalDateTime(const nlohmann::ordered_json& row, std::string_view column);
// Timestamp columns read only to check them: the errors of the two above, and no date-time made.
void checkDateTime(const nlohmann::ordered_json& row, std::string_view column);
void checkOptionalDateTime(const nlohmann::ordered_json& row, std::string_view column);

// A timestamp column to the microsecond: the moment as requiredDateTime reads it (to the millisecond)
// and the microseconds the text held beyond its milliseconds (0 to 999).
struct PreciseDateTime {
    QDateTime moment;
    int microseconds = 0;
};
PreciseDateTime requiredPreciseDateTime(const nlohmann::ordered_json& row, std::string_view column);

// Calendar-date columns: the same texts are accepted; the calendar day as written is kept.
QDate requiredDate(const nlohmann::ordered_json& row, std::string_view column);
std::optional<QDate> optionalDate(const nlohmann::ordered_json& row, std::string_view column);

// An embedded object (one-to-one join).
const nlohmann::ordered_json& requiredObject(const nlohmann::ordered_json& row, std::string_view column);
const nlohmann::ordered_json* optionalObject(const nlohmann::ordered_json& row, std::string_view column);

// An embedded list (one-to-many join): missing or null is empty; each element must be an object.
std::vector<const nlohmann::ordered_json*> embeddedList(const nlohmann::ordered_json& row, std::string_view column);

// The first of the embedded tenancies, in the order received, whose `state` is "active".
const nlohmann::ordered_json* activeTenancy(const std::vector<const nlohmann::ordered_json*>& tenancies);

// A by-name enumeration column: any other word is the platform's invalid-argument error,
// its message prefixed with the column.
template <typename E>
E enumByName(const QString& word, std::string_view column)
{
    try {
        return enumFromName<E>(word);
    } catch (const std::invalid_argument& error) {
        throw std::invalid_argument("Column \"" + std::string(column) + "\": " + error.what());
    }
}

// Maps every element of a JSON list with `fromRow`; the first error fails the whole read.
template <typename FromRow>
auto mapRows(const nlohmann::ordered_json& rows, FromRow fromRow)
    -> QList<decltype(fromRow(std::declval<const nlohmann::ordered_json&>()))>
{
    if (!rows.is_array())
        throw RowTypeError("Expected a list of rows, got " + std::string(rows.type_name()));
    QList<decltype(fromRow(std::declval<const nlohmann::ordered_json&>()))> result;
    result.reserve(qsizetype(rows.size()));
    for (const auto& row : rows)
        result.append(fromRow(row));
    return result;
}

// A JSON text as a QString; values of write objects (texts as UTF-8, absent values as null).
QString jsonText(const nlohmann::ordered_json& value);
nlohmann::ordered_json textValue(const QString& text);
nlohmann::ordered_json optionalTextValue(const std::optional<QString>& text);
nlohmann::ordered_json optionalIntegerValue(const std::optional<qint64>& value);
