#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// An error answer of the REST data interface or of a server function, as the back end sent it:
// the error code (a PostgreSQL SQLSTATE such as "42501", or a code of the REST layer such as
// "PGRST116"), the message, and the details and hint (null when the answer had none).
class BackendError : public std::runtime_error {
public:
    BackendError(QString code, QString message, QString details = {}, QString hint = {}, int httpStatus = 0);

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    const QString& details() const { return m_details; }
    const QString& hint() const { return m_hint; }
    int httpStatus() const { return m_httpStatus; }

    // Reads the body {code, message, details, hint} of an answer with an error status. A body that
    // is not such an object still gives an error, with the HTTP status as its code.
    static BackendError fromResponse(int httpStatus, const QByteArray& body);

private:
    QString m_code;
    QString m_message;
    QString m_details;
    QString m_hint;
    int m_httpStatus;
};
