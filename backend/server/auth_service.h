#pragma once

#include "http.h"
#include "jwt_codec.h"
#include "mailbox.h"
#include "pg_connection_pool.h"
#include "rate_limiter.h"
#include "request_identity.h"
#include "service_options.h"

#include <nlohmann/json.hpp>

namespace ulmora::backend {

// The authentication service under /auth/v1: sign-up with e-mail confirmation (or at once),
// password and refresh-token sign-in, recovery codes, the signed-in user, sign-out. Sign-ins,
// sign-ups, recovery requests and code checks are rate-limited per client address and per e-mail
// address, as the hosted service limits them.
class AuthService {
public:
    AuthService(PgConnectionPool& pool, const JwtCodec& codec, const RequestAuthenticator& authenticator,
                Mailbox& mailbox, const ServiceOptions& options);

    // The address this service is reached at (links in e-mails point here).
    void setBaseUrl(std::string baseUrl) { m_baseUrl = std::move(baseUrl); }
    void registerRoutes(httplib::Server& server);

private:
    void signUp(const httplib::Request& req, httplib::Response& res);
    void token(const httplib::Request& req, httplib::Response& res);
    void recover(const httplib::Request& req, httplib::Response& res);
    void verify(const httplib::Request& req, httplib::Response& res);
    void verifyLink(const httplib::Request& req, httplib::Response& res);
    void getUser(const httplib::Request& req, httplib::Response& res);
    void updateUser(const httplib::Request& req, httplib::Response& res);
    void logout(const httplib::Request& req, httplib::Response& res);

    nlohmann::ordered_json passwordGrant(const httplib::Request& req, const nlohmann::json& body);
    nlohmann::ordered_json refreshGrant(const nlohmann::json& body);

    struct Caller {
        std::string userId;
        std::string sessionId;
    };
    Caller authenticatedCaller(PgConnection& connection, const httplib::Request& req) const;

    nlohmann::ordered_json userJson(PgConnection& connection, const std::string& userId) const;
    nlohmann::ordered_json newSession(PgConnection& connection, const std::string& userId,
                                      const std::string& method) const;
    nlohmann::ordered_json sessionFor(PgConnection& connection, const std::string& userId, const std::string& sessionId,
                                      const std::string& refreshToken, const std::string& method) const;
    bool claimEmailSlot(PgConnection& connection, const std::string& email) const;
    // 429 over_request_rate_limit unless the buckets of the client's address and of `email` (when
    // given) both hold a request, which the call takes.
    static void limit(RateLimiter& limiter, const httplib::Request& req, const std::string& email);
    // `user` as a sign-up of a new address is answered: this sign-up's time, the data it sent, no
    // time or data of the stored user; with a new id and no identities unless `keepIdentity`.
    nlohmann::ordered_json asNewUser(PgConnection& connection, nlohmann::ordered_json user,
                                     const nlohmann::ordered_json& metadata, bool keepIdentity) const;
    std::string confirmationTarget(const std::string& requested) const;

    PgConnectionPool& m_pool;
    const JwtCodec& m_codec;
    const RequestAuthenticator& m_authenticator;
    Mailbox& m_mailbox;
    const ServiceOptions& m_options;
    std::string m_baseUrl;
    struct Limits {
        RateLimiter signIn;
        RateLimiter signUp;
        RateLimiter recovery;
        RateLimiter verification;
    } m_limits;
};

} // namespace ulmora::backend
