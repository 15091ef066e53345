#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The failure a back-end repository throws: one sentence for the user, shown unchanged by the pages.
// Every repository's failure type derives from it.
class RepositoryFailure : public std::exception {
public:
    explicit RepositoryFailure(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    static constexpr const char* kNoConnectionMessage = "No internet connection. Check your network and try again.";
    static constexpr const char* kPermissionMessage = "You don't have permission to do that in this workspace.";

private:
    QString m_message;
    QByteArray m_utf8;
};
