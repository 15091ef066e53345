#include "platform/supabase/backend_error.h"

#include "platform/supabase/json_bytes.h"

namespace {

// details and hint are usually text; anything else is kept as its JSON text, null as a null string.
QString textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return toQString(it->get<std::string>());
    return toQString(it->dump());
}

} // namespace

BackendError::BackendError(QString code, QString message, QString details, QString hint, int httpStatus)
    : std::runtime_error(message.toStdString())
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_details(std::move(details))
    , m_hint(std::move(hint))
    , m_httpStatus(httpStatus)
{
}

BackendError BackendError::fromResponse(int httpStatus, const QByteArray& body)
{
    Json parsed;
    try {
        parsed = parseJsonBytes(body);
    } catch (const std::runtime_error&) {
        parsed = nullptr;
    }
    if (parsed.is_object() && (parsed.contains("code") || parsed.contains("message"))) {
        QString code = textOf(parsed, "code");
        QString message = textOf(parsed, "message");
        if (code.isNull())
            code = QString::number(httpStatus);
        return BackendError(code, message, textOf(parsed, "details"), textOf(parsed, "hint"), httpStatus);
    }
    const QString text = QString::fromUtf8(body).trimmed();
    return BackendError(QString::number(httpStatus),
                        text.isEmpty() ? QStringLiteral("The back end answered with status %1.").arg(httpStatus) : text,
                        {}, {}, httpStatus);
}
