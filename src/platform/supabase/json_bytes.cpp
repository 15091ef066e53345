#include "platform/supabase/json_bytes.h"

#include <stdexcept>

Json parseJsonBytes(const QByteArray& bytes)
{
    if (bytes.trimmed().isEmpty())
        return nullptr;
    try {
        return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const Json::parse_error&) {
        throw std::runtime_error("The back end answered with text that is not JSON.");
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
