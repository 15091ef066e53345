#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// JSON of the back end's answers and of what the client sends. ordered_json keeps the key order of
// the bytes it read and tells an integer from a number written with a decimal point.
using Json = nlohmann::ordered_json;

// Parses a whole answer body; an empty body is null. Text that is not JSON throws std::runtime_error.
Json parseJsonBytes(const QByteArray& bytes);

// Parses the body of an answer that arrived as a success: text that is not JSON is an answer damaged
// on its way (a connection that broke and was made again under it), so it throws ConnectionError,
// the request having possibly been done.
Json parseAnswerBytes(const QByteArray& bytes);

// Compact UTF-8 text of a JSON value.
QByteArray jsonBytes(const Json& value);

// The text of a string member of an object; nothing when the value is not an object, the key is
// missing, or its value is not a string.
std::optional<QString> jsonStringMember(const Json& object, const char* key);

inline QString toQString(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}
