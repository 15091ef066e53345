#include "platform/supabase/json_bytes.h"

#include "platform/supabase/connection_error.h"
#include "platform/supabase/quick_json_reader.h"

#include <stdexcept>

Json parseJsonBytes(const QByteArray& bytes)
{
    if (bytes.trimmed().isEmpty())
        return nullptr;
    if (std::optional<Json> value = readJsonQuickly(bytes.constData(), bytes.constData() + bytes.size()))
        return std::move(*value);
    try {
        return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const Json::exception&) { // also a number too large for a double
        throw std::runtime_error("The back end answered with text that is not JSON.");
    }
}

Json parseAnswerBytes(const QByteArray& bytes)
{
    try {
        return parseJsonBytes(bytes);
    } catch (const std::runtime_error& damaged) {
        throw ConnectionError(std::string("The answer arrived damaged: ") + damaged.what());
    }
}

QByteArray jsonBytes(const Json& value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::strict);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<QString> jsonStringMember(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return toQString(it->get<std::string>());
}
