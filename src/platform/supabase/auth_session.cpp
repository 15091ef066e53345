#include "platform/supabase/auth_session.h"

#include <stdexcept>

namespace {

qint64 integerMember(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return 0;
    return it->is_number_float() ? static_cast<qint64>(it->get<double>()) : it->get<qint64>();
}

} // namespace

AuthUser AuthUser::fromJson(const Json& object)
{
    const auto id = jsonStringMember(object, "id");
    if (!id || id->isEmpty())
        throw std::runtime_error("The authentication service answered without a user id.");
    AuthUser user;
    user.id = *id;
    user.email = jsonStringMember(object, "email");
    const auto identities = object.find("identities");
    if (identities != object.end() && identities->is_array())
        user.identityCount = static_cast<qsizetype>(identities->size());
    return user;
}

AuthSession AuthSession::fromJson(const Json& object, qint64 nowSeconds)
{
    const auto accessToken = jsonStringMember(object, "access_token");
    const auto refreshToken = jsonStringMember(object, "refresh_token");
    if (!accessToken || accessToken->isEmpty() || !refreshToken || refreshToken->isEmpty())
        throw std::runtime_error("The authentication service answered without a complete session.");
    const auto user = object.find("user");
    if (user == object.end() || !user->is_object())
        throw std::runtime_error("The authentication service answered a session without its user.");

    AuthSession session;
    session.accessToken = *accessToken;
    session.refreshToken = *refreshToken;
    session.tokenType = jsonStringMember(object, "token_type").value_or(QStringLiteral("bearer"));
    session.expiresIn = integerMember(object, "expires_in");
    session.expiresAt = integerMember(object, "expires_at");
    if (session.expiresAt <= 0)
        session.expiresAt = nowSeconds + session.expiresIn;
    session.user = AuthUser::fromJson(*user);
    return session;
}

Json AuthSession::toJson() const
{
    Json object = Json::object();
    object["access_token"] = accessToken.toStdString();
    object["token_type"] = tokenType.toStdString();
    object["expires_in"] = expiresIn;
    object["expires_at"] = expiresAt;
    object["refresh_token"] = refreshToken.toStdString();
    // Only what the program reads of the user: credential stores limit the size of a secret.
    Json storedUser = Json::object();
    storedUser["id"] = user.id.toStdString();
    if (user.email)
        storedUser["email"] = user.email->toStdString();
    object["user"] = std::move(storedUser);
    return object;
}
