#pragma once

#include "platform/supabase/json_bytes.h"

#include <QString>

#include <optional>

// The user an authentication answer describes.
struct AuthUser {
    QString id;
    std::optional<QString> email;
    // The user's sign-in identities; nothing when the answer carried no list.
    std::optional<qsizetype> identityCount;

    // Throws std::runtime_error when the object has no text `id`.
    static AuthUser fromJson(const Json& object);
};

// A signed-in session: the access token sent with every request, the refresh token that buys a new
// one, and the moment (seconds since the epoch, UTC) the access token expires. Secrets: never log or
// show them.
struct AuthSession {
    QString accessToken;
    QString refreshToken;
    QString tokenType;
    qint64 expiresIn = 0;
    qint64 expiresAt = 0;
    AuthUser user;

    // Reads a session answer of the service ({access_token, refresh_token, expires_in, expires_at,
    // user}); `nowSeconds` completes a missing expires_at. Throws std::runtime_error when a token or
    // the user is missing.
    static AuthSession fromJson(const Json& object, qint64 nowSeconds);
    // The form in which a session is stored between runs (of the user only the id and e-mail address).
    Json toJson() const;
};
