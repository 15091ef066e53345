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
    enum class Reason { Malformed, BadSignature, Expired };
    JwtRejected(Reason reason, const std::string& message)
        : std::runtime_error(message)
        , m_reason(reason)
    {
    }
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

// HS256 JSON web tokens signed with the installation's secret.
class JwtCodec {
public:
    explicit JwtCodec(std::string secret);

    std::string sign(const nlohmann::ordered_json& claims) const;

    struct Verified {
        nlohmann::json claims;
        std::string claimsText; // the payload exactly as signed
    };
    // Checks shape, algorithm, signature and expiry (`exp` is required).
    Verified verify(std::string_view token, std::int64_t nowSeconds) const;

    static bool looksLikeJwt(std::string_view token);

    // A value only the holder of the secret can make from `data`, written as base64url: what
    // stands in for a random token where the same one must be made again later.
    std::string derivedToken(std::string_view data) const;

private:
    std::string m_secret;
};

} // namespace ulmora::backend
