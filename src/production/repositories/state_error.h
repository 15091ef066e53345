#pragma once

#include <QString>

#include <stdexcept>

// An operation called in a state that does not allow it: the back end was not configured, nobody is
// signed in, the signed-in user has no workspace yet. Pages show their own sentence for it.
class StateError : public std::logic_error {
public:
    explicit StateError(const QString& message)
        : std::logic_error(message.toStdString())
        , m_message(message)
    {
    }

    const QString& message() const { return m_message; }

private:
    QString m_message;
};
