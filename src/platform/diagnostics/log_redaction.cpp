#include "platform/diagnostics/log_redaction.h"

#include <QRegularExpression>

QString redactedForLog(const QString& line)
{
    static const QRegularExpression jwt(QStringLiteral(R"(eyJ[A-Za-z0-9_-]{4,}\.[A-Za-z0-9_-]{4,}\.[A-Za-z0-9_-]*)"));
    static const QRegularExpression bearer(QStringLiteral(R"(\b(Bearer)\s+[^\s"',]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression named(
        QStringLiteral(R"(\b((?:access|refresh|provider|id)_token|token|password|new_password|apikey|api_key|secret)\b)"
                       R"((["']?\s*[:=]\s*["']?)[^\s"'&,;}]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression email(QStringLiteral(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})"));

    QString redacted = line;
    redacted.replace(jwt, QStringLiteral("<token>"));
    redacted.replace(bearer, QStringLiteral("\\1 <hidden>"));
    redacted.replace(named, QStringLiteral("\\1\\2<hidden>"));
    redacted.replace(email, QStringLiteral("<e-mail>"));
    return redacted;
}
