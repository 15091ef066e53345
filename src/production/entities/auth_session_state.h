#pragma once

#include <QString>

#include <optional>

enum class AuthStatus { signedIn, signedOut };

// The sign-in state: signed in with the user's id, or signed out (no id).
struct AuthSessionState {
    AuthStatus status = AuthStatus::signedOut;
    std::optional<QString> userId;

    static AuthSessionState signedOut() { return {}; }
    static AuthSessionState signedIn(const QString& id) { return {AuthStatus::signedIn, id}; }
};

// How a sign-up ended: a session at once, or the e-mail address must be confirmed first.
enum class SignUpOutcome { signedIn, confirmationRequired };
