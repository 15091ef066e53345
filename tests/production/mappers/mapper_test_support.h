#pragma once

#include "production/supabase/mappers/row_errors.h"
#include "support/local_zone.h"

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <stdexcept>

// What a mapper call raised: "type: <message>", "format: <message>", "argument: <message>",
// or "ok" when it returned.
template <typename Call>
QString outcomeOf(Call&& call)
{
    try {
        call();
    } catch (const RowTypeError& error) {
        return QStringLiteral("type: ") + QString::fromUtf8(error.what());
    } catch (const RowFormatError& error) {
        return QStringLiteral("format: ") + QString::fromUtf8(error.what());
    } catch (const std::invalid_argument& error) {
        return QStringLiteral("argument: ") + QString::fromUtf8(error.what());
    }
    return QStringLiteral("ok");
}

// The kind of outcome alone: "type", "format", "argument" or "ok".
template <typename Call>
QString outcomeKind(Call&& call)
{
    return outcomeOf(call).section(QLatin1Char(':'), 0, 0);
}

inline nlohmann::ordered_json json(const char* text)
{
    return nlohmann::ordered_json::parse(text);
}

// `base` with `key` set to the JSON value written in `valueText`, or removed when it is empty.
inline nlohmann::ordered_json withColumn(nlohmann::ordered_json base, const std::string& key, const QString& valueText)
{
    if (valueText.isEmpty())
        base.erase(key);
    else
        base[key] = nlohmann::ordered_json::parse(valueText.toStdString());
    return base;
}

inline QString dumped(const nlohmann::ordered_json& value)
{
    return QString::fromStdString(value.dump());
}
