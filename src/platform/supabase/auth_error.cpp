#include "platform/supabase/auth_error.h"

#include "platform/supabase/json_bytes.h"

AuthError::AuthError(QString code, QString message, int status)
    : std::runtime_error(message.toStdString())
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_status(status)
{
}

AuthError AuthError::fromResponse(int status, const QByteArray& body)
{
    Json parsed;
    try {
        parsed = parseJsonBytes(body);
    } catch (const std::runtime_error&) {
        parsed = nullptr;
    }

    QString code;
    if (const auto errorCode = jsonStringMember(parsed, "error_code"))
        code = *errorCode;
    else if (const auto textCode = jsonStringMember(parsed, "code"))
        code = *textCode;
    else if (parsed.is_object() && parsed.contains("weak_password"))
        code = QStringLiteral("weak_password");

    QString message;
    for (const char* key : {"msg", "message", "error_description", "error"}) {
        if (const auto text = jsonStringMember(parsed, key)) {
            message = *text;
            break;
        }
    }
    if (message.isEmpty()) {
        const QString text = QString::fromUtf8(body).trimmed();
        message = !text.isEmpty() && !parsed.is_object()
                      ? text
                      : QStringLiteral("The authentication service answered with status %1.").arg(status);
    }
    return AuthError(code, message, status);
}
