#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ulmora::backend {

// Why a token was refused.
class JwtRejected : public std::runtime_error {
public:
    enum class Reason { Malformed, BadSignature, Expired, NotOurs };
    JwtRejected(Reason reason, const std::string& message)
        : std::runtime_error(message)
        , m_reason(reason)
    {
    }
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

// HS256 JSON web tokens signed with the installation's secret, for signed-in users, by one issuer.
class JwtCodec {
public:
    static constexpr const char* kAudience = "authenticated";

    explicit JwtCodec(std::string secret);

    // The `iss` of the tokens: set once, before the service answers (it may be its own address).
    void setIssuer(std::string issuer) { m_issuer = std::move(issuer); }
    const std::string& issuer() const { return m_issuer; }

    std::string sign(const nlohmann::ordered_json& claims) const;

    struct Verified {
        nlohmann::json claims;
        std::string claimsText; // the payload exactly as signed
    };
    // Checks shape, algorithm, signature, expiry (`exp` is required), and that the token was made
    // for a signed-in user (`aud`) by this issuer (`iss`).
    Verified verify(std::string_view token, std::int64_t nowSeconds) const;

    static bool looksLikeJwt(std::string_view token);

    // A value only the holder of the secret can make from `data`, written as base64url: what
    // stands in for a random token where the same one must be made again later.
    std::string derivedToken(std::string_view data) const;

private:
    std::string m_secret;
    std::string m_issuer;
};

} // namespace ulmora::backend
