#pragma once

#include "platform/diagnostics/caught_failure.h"

#include <QByteArray>
#include <QString>

#include <exception>

// The failure a back-end repository throws: one sentence for the user, shown unchanged by the pages.
// Every repository's failure type derives from it. It keeps what caused it (the back end's code and
// message, or the connection's error) for the log, and what it means for a write:
//   * refused: nothing was done (the back end refused, or the request never left);
//   * figuresChanged: refused because what the page showed is out of date (another window paid
//     the charge meanwhile): the page reloads its figures;
//   * outcomeUnknown: the request left but its answer was lost, so the write may have been done;
//     sent again with its key it is done once, and the page it was made from shows it after a
//     reload.
class RepositoryFailure : public std::exception, public TracedFailure {
public:
    enum class Kind { refused, figuresChanged, outcomeUnknown };

    explicit RepositoryFailure(QString message, QString cause = {}, Kind kind = Kind::refused)
        : m_message(std::move(message))
        , m_cause(std::move(cause))
        , m_kind(kind)
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString& message() const { return m_message; }
    QString cause() const override { return m_cause; }
    Kind kind() const { return m_kind; }
    bool outcomeUnknown() const { return m_kind == Kind::outcomeUnknown; }
    bool figuresChanged() const { return m_kind == Kind::figuresChanged; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    static constexpr const char* kNoConnectionMessage = "No internet connection. Check your network and try again.";
    static constexpr const char* kAnswerLostMessage =
        "The connection broke before the answer came, so this may already be saved. Try again to finish — it will "
        "not be saved twice.";
    static constexpr const char* kPermissionMessage = "You don't have permission to do that in this workspace.";

private:
    QString m_message;
    QString m_cause;
    Kind m_kind;
    QByteArray m_utf8;
};
