#include "jwt_codec.h"

#include "crypto.h"

#include <algorithm>

namespace ulmora::backend {

JwtCodec::JwtCodec(std::string secret)
    : m_secret(std::move(secret))
{
    if (m_secret.size() < 32)
        throw std::invalid_argument("the JWT secret must have at least 32 characters");
}

std::string JwtCodec::sign(const nlohmann::ordered_json& claims) const
{
    const std::string header = crypto::base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    const std::string payload = crypto::base64UrlEncode(claims.dump());
    const std::string input = header + "." + payload;
    return input + "." + crypto::base64UrlEncode(crypto::hmacSha256(m_secret, input));
}

std::string JwtCodec::derivedToken(std::string_view data) const
{
    // A purpose of its own in front of the data: never the signature of anything a token signs.
    return crypto::base64UrlEncode(crypto::hmacSha256(m_secret, "derived token\n" + std::string(data)));
}

bool JwtCodec::looksLikeJwt(std::string_view token)
{
    const auto first = token.find('.');
    return first != std::string_view::npos && token.find('.', first + 1) != std::string_view::npos;
}

JwtCodec::Verified JwtCodec::verify(std::string_view token, std::int64_t nowSeconds) const
{
    const auto first = token.find('.');
    const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
        throw JwtRejected(JwtRejected::Reason::Malformed, "Expected 3 parts in JWT");
    const std::string_view headerPart = token.substr(0, first);
    const std::string_view payloadPart = token.substr(first + 1, second - first - 1);
    const std::string_view signaturePart = token.substr(second + 1);

    std::string headerText, payloadText, signature;
    if (!crypto::base64UrlDecode(headerPart, headerText) || !crypto::base64UrlDecode(payloadPart, payloadText) ||
        !crypto::base64UrlDecode(signaturePart, signature))
        throw JwtRejected(JwtRejected::Reason::Malformed, "JWT could not be decoded");
    const auto header = nlohmann::json::parse(headerText, nullptr, false);
    if (!header.is_object() || header.value("alg", std::string()) != "HS256")
        throw JwtRejected(JwtRejected::Reason::BadSignature, "JWT algorithm is not accepted");

    const std::string input(token.substr(0, second));
    if (!crypto::constantTimeEquals(signature, crypto::hmacSha256(m_secret, input)))
        throw JwtRejected(JwtRejected::Reason::BadSignature, "JWT signature is invalid");

    Verified verified;
    verified.claims = nlohmann::json::parse(payloadText, nullptr, false);
    if (!verified.claims.is_object() || !verified.claims.contains("exp") || !verified.claims["exp"].is_number())
        throw JwtRejected(JwtRejected::Reason::Malformed, "JWT claims are invalid");
    if (verified.claims["exp"].get<double>() <= static_cast<double>(nowSeconds))
        throw JwtRejected(JwtRejected::Reason::Expired, "JWT expired");
    const auto audience = verified.claims.find("aud");
    const bool forUsers =
        audience != verified.claims.end() &&
        (*audience == kAudience ||
         (audience->is_array() && std::find(audience->begin(), audience->end(), kAudience) != audience->end()));
    if (!forUsers)
        throw JwtRejected(JwtRejected::Reason::NotOurs, "JWT audience is not accepted");
    const auto issuer = verified.claims.find("iss");
    if (m_issuer.empty() || issuer == verified.claims.end() || *issuer != m_issuer)
        throw JwtRejected(JwtRejected::Reason::NotOurs, "JWT issuer is not accepted");
    verified.claimsText = std::move(payloadText);
    return verified;
}

} // namespace ulmora::backend
