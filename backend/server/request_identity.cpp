#include "request_identity.h"

#include "api_error.h"
#include "crypto.h"

namespace ulmora::backend {

RequestAuthenticator::RequestAuthenticator(const JwtCodec& codec, std::string publishableKey)
    : m_codec(codec)
    , m_publishableKey(std::move(publishableKey))
{
}

void RequestAuthenticator::checkApiKey(const std::string& apikey, bool authService) const
{
    if (crypto::constantTimeEquals(apikey, m_publishableKey))
        return;
    const std::string message = apikey.empty() ? "No API key found in request" : "Invalid API key";
    if (authService)
        throw ApiError::auth(401, "no_api_key", message);
    throw ApiError::rest(401, "PGRST301", message, nullptr, "Send the project's publishable key in the apikey header.");
}

RequestIdentity RequestAuthenticator::identify(const std::string& authorization, std::int64_t nowSeconds) const
{
    static const std::string kBearer = "bearer ";
    if (authorization.size() <= kBearer.size())
        return {};
    std::string scheme = authorization.substr(0, kBearer.size());
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != kBearer)
        return {};
    const std::string token = authorization.substr(kBearer.size());
    if (crypto::constantTimeEquals(token, m_publishableKey))
        return {};
    try {
        const auto verified = m_codec.verify(token, nowSeconds);
        const auto role = verified.claims.value("role", std::string());
        if (role != "authenticated" && role != "anon")
            throw ApiError::rest(401, "PGRST301", "JWT role is not accepted");
        return RequestIdentity{role, verified.claimsText};
    } catch (const JwtRejected& rejected) {
        if (rejected.reason() == JwtRejected::Reason::Expired)
            throw ApiError::rest(401, "PGRST303", "JWT expired");
        throw ApiError::rest(401, "PGRST301", rejected.what());
    }
}

void actAs(PgConnection& connection, const RequestIdentity& identity)
{
    connection.exec("select set_config('role', $1, true), set_config('request.jwt.claims', $2, true)",
                    {identity.role, identity.claims});
}

} // namespace ulmora::backend
