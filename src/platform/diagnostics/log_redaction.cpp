#include "platform/diagnostics/log_redaction.h"

#include <QRegularExpression>

namespace {

// The names under which a secret travels: tokens, passwords, keys and secrets, and the codes that
// stand for a password (a reset code, an authorisation code).
const QString kSecretNames = QStringLiteral(R"((?:(?:access|refresh|provider|id)_token|token(?:_hash)?|)"
                                            R"((?:new_)?password|apikey|api_key|\w+_key|\w*secret|)"
                                            R"((?:recovery_|verification_|auth_)?code|otp))");

// The value of a secret named in a line, up to where the line goes on: a blank, a quote or a
// separator of a query, a list or an object.
const QString kValue = QStringLiteral(R"([^\s"'&,;}]+)");

QString withHiddenValues(QString line)
{
    // A value given to a name, as a query, a form or a JSON object give it: "password=hunter2",
    // "refresh_token": "k2j3h4", password="correct horse". Always a secret: a quoted one up to its
    // closing quote.
    static const QRegularExpression quoted(
        QStringLiteral(R"(\b(%1)((?:\s*=\s*|["']\s*:\s*)["'])[^"']*)").arg(kSecretNames),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assigned(QStringLiteral(R"(\b(%1)(\s*=\s*|["']\s*:\s*))").arg(kSecretNames) +
                                                 kValue,
                                             QRegularExpression::CaseInsensitiveOption);
    // A name, a colon and a blank, as a header gives it ("apikey: sb_publishable_…"), but also as a
    // sentence goes on ("Resetting the password: That code is invalid", "POST /auth/v1/token:
    // answered 400"). A secret only when what follows is no word: it holds a digit or a character
    // of neither words nor sentences.
    static const QRegularExpression stated(
        QStringLiteral(R"(\b(%1)(:\s*)(?=[^\s"'&,;}]*[0-9_=+/~$@#%*^|\\])[^\s"'&,;}]+)").arg(kSecretNames),
        QRegularExpression::CaseInsensitiveOption);
    line.replace(quoted, QStringLiteral("\\1\\2<hidden>"));
    line.replace(assigned, QStringLiteral("\\1\\2<hidden>"));
    line.replace(stated, QStringLiteral("\\1\\2<hidden>"));
    return line;
}

} // namespace

QString redactedForLog(const QString& line)
{
    static const QRegularExpression jwt(QStringLiteral(R"(eyJ[A-Za-z0-9_-]{4,}\.[A-Za-z0-9_-]{4,}\.[A-Za-z0-9_-]*)"));
    static const QRegularExpression bearer(QStringLiteral(R"(\b(Bearer)\s+[^\s"',]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression email(QStringLiteral(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})"));

    QString redacted = line;
    redacted.replace(jwt, QStringLiteral("<token>"));
    redacted.replace(bearer, QStringLiteral("\\1 <hidden>"));
    redacted = withHiddenValues(std::move(redacted));
    redacted.replace(email, QStringLiteral("<e-mail>"));
    return redacted;
}
