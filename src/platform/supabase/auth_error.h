#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// An error answer of the authentication service: its error code (e.g. "invalid_credentials";
// empty when the service gave none), its human-readable message and the HTTP status.
class AuthError : public std::runtime_error {
public:
    AuthError(QString code, QString message, int status);

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    int status() const { return m_status; }

    // Reads an error body of the service. Both of its shapes are understood: {code, msg} with a
    // text code, and the older {code: <status>, error_code, msg} or {error, error_description}.
    static AuthError fromResponse(int status, const QByteArray& body);

private:
    QString m_code;
    QString m_message;
    int m_status;
};
