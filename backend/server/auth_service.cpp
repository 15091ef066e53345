#include "auth_service.h"

#include "api_error.h"
#include "crypto.h"
#include "json_depth.h"
#include "nul_characters.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace ulmora::backend {

namespace {

constexpr int kOneTimeTokenLifetimeSeconds = 3600;
// Wrong guesses at the recovery codes of one address, over the lifetime of a code, whichever codes
// they were at: asking for a new code gives no more guesses.
constexpr int kMaximumCodeAttempts = 5;
// A refresh token used again within the reuse interval is answered with its session's current
// token, found by deriving each successor from the token: this many at most.
constexpr int kMaximumReuseDistance = 1000;
constexpr std::size_t kMinimumPasswordLength = 6;
constexpr std::size_t kMaximumPasswordLength = 72; // bcrypt reads no further

std::int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

nlohmann::json jsonBody(const httplib::Request& req)
{
    if (nestsDeeperThan(req.body, kMaxJsonDepth))
        throw ApiError::auth(400, "bad_json",
                             "Could not parse request body as JSON: it nests more than " +
                                 std::to_string(kMaxJsonDepth) + " levels deep");
    auto body = nlohmann::json::parse(req.body.empty() ? std::string("{}") : req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        throw ApiError::auth(400, "bad_json", "Could not parse request body as JSON");
    if (holdsNul(body))
        throw nulInBody(true);
    return body;
}

std::string stringField(const nlohmann::json& body, const char* key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The address as it is stored and looked up: trimmed and in lower case.
std::string lookupEmail(const nlohmann::json& body)
{
    std::string email = stringField(body, "email");
    const auto begin = email.find_first_not_of(" \t\r\n");
    const auto end = email.find_last_not_of(" \t\r\n");
    email = begin == std::string::npos ? std::string() : email.substr(begin, end - begin + 1);
    std::transform(email.begin(), email.end(), email.begin(), [](unsigned char c) { return std::tolower(c); });
    return email;
}

std::string normalisedEmail(const nlohmann::json& body)
{
    const std::string email = lookupEmail(body);
    const auto at = email.find('@');
    const bool valid =
        at != std::string::npos && at > 0 && at + 1 < email.size() && email.find('@', at + 1) == std::string::npos &&
        email.size() <= 254 &&
        std::none_of(email.begin(), email.end(), [](unsigned char c) { return std::isspace(c) || std::iscntrl(c); });
    if (email.empty())
        throw ApiError::auth(400, "validation_failed", "An email address is required");
    if (!valid)
        throw ApiError::auth(400, "validation_failed", "Unable to validate email address: invalid format");
    return email;
}

void checkPassword(const std::string& password)
{
    if (password.size() < kMinimumPasswordLength) {
        auto error = ApiError::auth(422, "weak_password", "Password should be at least 6 characters.");
        auto body = error.body();
        body["weak_password"] = {{"reasons", {"length"}}};
        throw ApiError(422, std::move(body));
    }
    if (password.size() > kMaximumPasswordLength)
        throw ApiError::auth(422, "validation_failed", "Password cannot be longer than 72 characters");
}

std::string bearerToken(const httplib::Request& req)
{
    const std::string header = req.get_header_value("Authorization");
    if (header.size() > 7) {
        std::string scheme = header.substr(0, 7);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
        if (scheme == "bearer ")
            return header.substr(7);
    }
    throw ApiError::auth(401, "no_authorization", "This endpoint requires a Bearer token");
}

void sendJson(httplib::Response& res, int status, const nlohmann::ordered_json& body)
{
    res.status = status;
    res.set_header("X-Supabase-Api-Version", "2024-01-01");
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

std::string urlEncode(const std::string& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

} // namespace

AuthService::AuthService(PgConnectionPool& pool, const JwtCodec& codec, const RequestAuthenticator& authenticator,
                         Mailbox& mailbox, const ServiceOptions& options)
    : m_pool(pool)
    , m_codec(codec)
    , m_authenticator(authenticator)
    , m_mailbox(mailbox)
    , m_options(options)
    , m_limits{RateLimiter(options.signInRateLimit, std::chrono::seconds(options.rateLimitWindowSeconds)),
               RateLimiter(options.signUpRateLimit, std::chrono::seconds(options.rateLimitWindowSeconds)),
               RateLimiter(options.recoveryRateLimit, std::chrono::seconds(options.rateLimitWindowSeconds)),
               RateLimiter(options.verificationRateLimit, std::chrono::seconds(options.rateLimitWindowSeconds))}
{
}

void AuthService::registerRoutes(httplib::Server& server)
{
    auto guarded = [this](void (AuthService::*handler)(const httplib::Request&, httplib::Response&)) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            m_authenticator.checkApiKey(req.get_header_value("apikey"), true);
            (this->*handler)(req, res);
        };
    };
    server.Post("/auth/v1/signup", guarded(&AuthService::signUp));
    server.Post("/auth/v1/token", guarded(&AuthService::token));
    server.Post("/auth/v1/recover", guarded(&AuthService::recover));
    server.Post("/auth/v1/verify", guarded(&AuthService::verify));
    server.Get("/auth/v1/user", guarded(&AuthService::getUser));
    server.Put("/auth/v1/user", guarded(&AuthService::updateUser));
    server.Post("/auth/v1/logout", guarded(&AuthService::logout));
    // Followed from the confirmation e-mail in a browser, which sends no key.
    server.Get("/auth/v1/verify", [this](const auto& req, auto& res) { verifyLink(req, res); });
}

nlohmann::ordered_json AuthService::userJson(PgConnection& connection, const std::string& userId) const
{
    const auto result = connection.exec("select auth.user_json($1)::text", {userId});
    return nlohmann::ordered_json::parse(result.text(0, 0));
}

nlohmann::ordered_json AuthService::sessionFor(PgConnection& connection, const std::string& userId,
                                               const std::string& sessionId, const std::string& refreshToken,
                                               const std::string& method) const
{
    auto user = userJson(connection, userId);
    const std::int64_t now = nowSeconds();
    const std::int64_t expiresAt = now + m_options.accessTokenLifetimeSeconds;
    nlohmann::ordered_json claims;
    claims["iss"] = m_codec.issuer();
    claims["sub"] = userId;
    claims["aud"] = JwtCodec::kAudience;
    claims["exp"] = expiresAt;
    claims["iat"] = now;
    claims["email"] = user["email"];
    claims["phone"] = "";
    claims["app_metadata"] = user["app_metadata"];
    claims["user_metadata"] = user["user_metadata"];
    claims["role"] = "authenticated";
    claims["aal"] = "aal1";
    claims["amr"] = nlohmann::ordered_json::array({{{"method", method}, {"timestamp", now}}});
    claims["session_id"] = sessionId;
    claims["is_anonymous"] = false;

    nlohmann::ordered_json session;
    session["access_token"] = m_codec.sign(claims);
    session["token_type"] = "bearer";
    session["expires_in"] = m_options.accessTokenLifetimeSeconds;
    session["expires_at"] = expiresAt;
    session["refresh_token"] = refreshToken;
    session["user"] = std::move(user);
    return session;
}

nlohmann::ordered_json AuthService::newSession(PgConnection& connection, const std::string& userId,
                                               const std::string& method) const
{
    const std::string refreshToken = crypto::randomToken();
    const auto result =
        connection.exec("with s as (insert into auth.sessions (user_id) values ($1) returning id) "
                        "insert into auth.refresh_tokens (token_hash, session_id, user_id) select $2, s.id, $1 from s "
                        "returning session_id::text",
                        {userId, crypto::sha256Hex(refreshToken)});
    connection.exec("update auth.users set last_sign_in_at = now(), updated_at = now() where id = $1", {userId});
    connection.exec("update auth.identities set last_sign_in_at = now() where user_id = $1", {userId});
    return sessionFor(connection, userId, result.text(0, 0), refreshToken, method);
}

bool AuthService::claimEmailSlot(PgConnection& connection, const std::string& email) const
{
    // One e-mail per address per window; the row is kept for unknown addresses too, so the
    // answer does not tell whether an account exists.
    const auto result = connection.exec("insert into auth.email_sends as s (email, last_sent_at) values ($1, now()) "
                                        "on conflict (email) do update set last_sent_at = now() "
                                        "where s.last_sent_at <= now() - make_interval(secs => $2::int) returning 1",
                                        {email, std::to_string(m_options.emailRateLimitSeconds)});
    return result.rows() == 1;
}

std::string AuthService::confirmationTarget(const std::string& requested) const
{
    const std::string fallback = m_baseUrl + "/local/v1/confirmed";
    if (requested.empty())
        return fallback;
    if (requested.rfind(m_baseUrl + "/", 0) == 0)
        return requested;
    for (const auto& prefix : m_options.redirectAllowList)
        if (!prefix.empty() && requested.rfind(prefix, 0) == 0)
            return requested;
    return fallback; // never send a visitor on to an address nobody allowed
}

void AuthService::limit(RateLimiter& limiter, const httplib::Request& req, const std::string& email)
{
    // Both buckets are spent by the request, whether the address has an account or not. (No address
    // is longer than 254 characters: a longer text sent for one makes no key longer than that.)
    if (!limiter.take("address " + req.remote_addr) ||
        (!email.empty() && !limiter.take("email " + email.substr(0, 254))))
        throw ApiError::auth(429, "over_request_rate_limit", "Request rate limit reached");
}

nlohmann::ordered_json AuthService::asNewUser(PgConnection& connection, nlohmann::ordered_json user,
                                              const nlohmann::ordered_json& metadata, bool keepIdentity) const
{
    const auto now = nlohmann::ordered_json::parse(connection.exec("select to_json(now())::text").text(0, 0));
    if (!keepIdentity) {
        user["id"] = connection.exec("select gen_random_uuid()::text").text(0, 0);
        user["identities"] = nlohmann::ordered_json::array();
    }
    for (const char* unset : {"email_confirmed_at", "recovery_sent_at", "confirmed_at", "last_sign_in_at"})
        user[unset] = nullptr;
    user["confirmation_sent_at"] = now;
    user["app_metadata"] = {{"provider", "email"}, {"providers", {"email"}}};
    user["user_metadata"] = metadata;
    user["created_at"] = now;
    user["updated_at"] = now;
    for (auto& identity : user["identities"]) {
        identity["last_sign_in_at"] = nullptr;
        identity["created_at"] = now;
        identity["updated_at"] = now;
    }
    return user;
}

void AuthService::signUp(const httplib::Request& req, httplib::Response& res)
{
    const auto body = jsonBody(req);
    const std::string email = normalisedEmail(body);
    limit(m_limits.signUp, req, email);
    const std::string password = stringField(body, "password");
    checkPassword(password);
    nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
    if (body.contains("data") && body["data"].is_object())
        metadata = nlohmann::ordered_json::parse(body["data"].dump());
    const std::string redirect = confirmationTarget(req.get_param_value("redirect_to"));

    std::optional<MailMessage> mail;
    const auto answer = inTransaction(m_pool, [&](PgConnection& connection) -> nlohmann::ordered_json {
        const auto existing = connection.exec(
            "select id::text, email_confirmed_at is not null from auth.users where lower(email) = $1 for update",
            {email});
        if (m_options.autoConfirm) {
            if (existing.rows() > 0)
                throw ApiError::auth(422, "user_already_exists", "User already registered");
            const auto created = connection.exec(
                "insert into auth.users (email, encrypted_password, email_confirmed_at, raw_user_meta_data) "
                "values ($1, auth.password_hash($2), now(), $3::jsonb) returning id::text",
                {email, password, metadata.dump()});
            const std::string userId = created.text(0, 0);
            connection.exec("insert into auth.identities (user_id, provider, provider_id, identity_data) "
                            "values ($1::uuid, 'email', $1::uuid::text, jsonb_build_object('sub', $1::uuid::text, "
                            "'email', $2::text, "
                            "'email_verified', true, 'phone_verified', false))",
                            {userId, email});
            return newSession(connection, userId, "password");
        }
        // An address that has a user is answered as a new one would be, after the same work: the
        // password hashed, and (but for a confirmed account) the e-mail sent. The user itself is
        // never changed: whoever signs up first keeps the password they chose, and the data.
        if (existing.rows() > 0)
            connection.exec("select auth.password_hash($1)", {password});
        if (existing.rows() > 0 && existing.text(0, 1) == "t") {
            // A confirmed account: the hosted service's look-alike user, without identities (which
            // the program reads as "registered already"), and no e-mail.
            return asNewUser(connection, userJson(connection, existing.text(0, 0)), metadata, false);
        }
        if (!claimEmailSlot(connection, email))
            throw ApiError::auth(429, "over_email_send_rate_limit", "Email rate limit exceeded");
        std::string userId;
        if (existing.rows() > 0) {
            userId = existing.text(0, 0);
        } else {
            userId = connection
                         .exec("insert into auth.users (email, encrypted_password, raw_user_meta_data) "
                               "values ($1, auth.password_hash($2), $3::jsonb) returning id::text",
                               {email, password, metadata.dump()})
                         .text(0, 0);
            connection.exec("insert into auth.identities (user_id, provider, provider_id, identity_data) "
                            "values ($1::uuid, 'email', $1::uuid::text, jsonb_build_object('sub', $1::uuid::text, "
                            "'email', $2::text, "
                            "'email_verified', false, 'phone_verified', false))",
                            {userId, email});
        }
        // Another link: those sent before stay good until they expire.
        const std::string token = crypto::randomToken();
        connection.exec("insert into auth.one_time_tokens (user_id, kind, token_hash, expires_at) "
                        "values ($1, 'signup', $2, now() + make_interval(secs => $3::int))",
                        {userId, crypto::sha256Hex(token), std::to_string(kOneTimeTokenLifetimeSeconds)});
        connection.exec("update auth.users set confirmation_sent_at = now() where id = $1", {userId});
        const std::string link =
            m_baseUrl + "/auth/v1/verify?token=" + token + "&type=signup&redirect_to=" + urlEncode(redirect);
        mail = MailMessage{email, "Confirm your sign-up",
                           "Follow this link to confirm your e-mail address:\n\n" + link + "\n", std::nullopt, link};
        auto user = userJson(connection, userId);
        return existing.rows() > 0 ? asNewUser(connection, std::move(user), metadata, true) : user;
    });
    if (mail)
        m_mailbox.deliver(*mail);
    sendJson(res, 200, answer);
}

void AuthService::token(const httplib::Request& req, httplib::Response& res)
{
    const std::string grant = req.get_param_value("grant_type");
    const auto body = jsonBody(req);
    if (grant == "password")
        sendJson(res, 200, passwordGrant(req, body));
    else if (grant == "refresh_token")
        sendJson(res, 200, refreshGrant(body));
    else
        throw ApiError::auth(400, "unsupported_grant_type", "Unsupported grant type");
}

nlohmann::ordered_json AuthService::passwordGrant(const httplib::Request& req, const nlohmann::json& body)
{
    const std::string email = lookupEmail(body);
    limit(m_limits.signIn, req, email);
    const std::string password = stringField(body, "password");
    return inTransaction(m_pool, [&](PgConnection& connection) {
        const auto user = connection.exec(
            "select id::text, email_confirmed_at is not null, encrypted_password = crypt($2, encrypted_password), "
            "auth.password_hash_outdated(encrypted_password) from auth.users where lower(email) = $1",
            {email, password});
        if (user.rows() == 0) {
            // As long as checking a password: the time of the answer does not tell the address has no account.
            connection.exec("select auth.password_hash($1)", {password});
            throw ApiError::auth(400, "invalid_credentials", "Invalid login credentials");
        }
        if (user.text(0, 2) != "t")
            throw ApiError::auth(400, "invalid_credentials", "Invalid login credentials");
        if (user.text(0, 1) != "t")
            throw ApiError::auth(400, "email_not_confirmed", "Email not confirmed");
        if (user.text(0, 3) == "t")
            connection.exec("update auth.users set encrypted_password = auth.password_hash($2) where id = $1",
                            {user.text(0, 0), password});
        return newSession(connection, user.text(0, 0), "password");
    });
}

nlohmann::ordered_json AuthService::refreshGrant(const nlohmann::json& body)
{
    const std::string token = stringField(body, "refresh_token");
    if (token.empty())
        throw ApiError::auth(400, "validation_failed", "A refresh token is required");
    const std::string hash = crypto::sha256Hex(token);
    // The successor of a token is made from it, so the same one can be answered again when the
    // token comes back (an answer lost on its way, the request sent again), and the session's
    // current token can be found from any of its older ones: only hashes are kept, as for every token.
    const auto successor = [this](const std::string& of) { return m_codec.derivedToken("refresh token\n" + of); };
    const std::string next = successor(token);
    const std::string nextHash = crypto::sha256Hex(next);
    const auto session = inTransaction(m_pool, [&](PgConnection& connection) -> std::optional<nlohmann::ordered_json> {
        // Tries of one token wait for each other, so the second sees what the first made.
        const auto found = connection.exec(
            "select session_id::text, user_id::text, revoked, "
            "coalesce(revoked_at > now() - make_interval(secs => $2::int), false) from auth.refresh_tokens "
            "where token_hash = $1 for update",
            {hash, std::to_string(m_options.refreshTokenReuseIntervalSeconds)});
        if (found.rows() == 0)
            throw ApiError::auth(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
        const std::string sessionId = found.text(0, 0);
        const std::string userId = found.text(0, 1);
        if (found.text(0, 2) != "t") {
            connection.exec("update auth.refresh_tokens set revoked = true, revoked_at = now() where token_hash = $1",
                            {hash});
            connection.exec("insert into auth.refresh_tokens (token_hash, session_id, user_id, parent_hash) "
                            "values ($1, $2, $3, $4)",
                            {nextHash, sessionId, userId, hash});
            return sessionFor(connection, userId, sessionId, next, "token_refresh");
        }
        // Exchanged already.
        const auto current = connection.exec(
            "select token_hash from auth.refresh_tokens where session_id = $1 and not revoked", {sessionId});
        const std::string currentHash = current.rows() == 1 ? current.text(0, 0) : std::string();
        // Its successor is the session's current token: the client never got the answer that made
        // it (lost on its way, however long the line then stayed down). The session already issued,
        // at any time.
        if (currentHash == nextHash)
            return sessionFor(connection, userId, sessionId, next, "token_refresh");
        // Used again within the reuse interval (answers lost one after another): the session's
        // current token.
        if (found.text(0, 3) == "t" && !currentHash.empty()) {
            std::string candidate = next;
            for (int step = 0; step < kMaximumReuseDistance; ++step) {
                candidate = successor(candidate);
                if (crypto::sha256Hex(candidate) == currentHash)
                    return sessionFor(connection, userId, sessionId, candidate, "token_refresh");
            }
        }
        // Otherwise taken for a stolen token, as the hosted service takes it: the whole session
        // ends, every token descended from its sign-in (whoever holds the newest one included).
        connection.exec("delete from auth.sessions where id = $1", {sessionId});
        return std::nullopt;
    });
    if (!session)
        throw ApiError::auth(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
    return *session;
}

void AuthService::recover(const httplib::Request& req, httplib::Response& res)
{
    const auto body = jsonBody(req);
    const std::string email = normalisedEmail(body);
    limit(m_limits.recovery, req, email);
    std::optional<MailMessage> mail;
    inTransaction(m_pool, [&](PgConnection& connection) {
        if (!claimEmailSlot(connection, email))
            throw ApiError::auth(429, "over_email_send_rate_limit", "Email rate limit exceeded");
        const std::string code = crypto::randomDigits(6);
        const auto user = connection.exec("select id::text from auth.users where lower(email) = $1", {email});
        if (user.rows() == 0) {
            // The same answer as for an account, after the same hash: nothing tells the two apart.
            connection.exec("select crypt($1, gen_salt('bf'))", {code});
            return;
        }
        const std::string userId = user.text(0, 0);
        connection.exec("update auth.one_time_tokens set used_at = now() "
                        "where user_id = $1 and kind = 'recovery' and used_at is null",
                        {userId});
        connection.exec("insert into auth.one_time_tokens (user_id, kind, token_hash, expires_at) "
                        "values ($1, 'recovery', crypt($2, gen_salt('bf')), now() + make_interval(secs => $3::int))",
                        {userId, code, std::to_string(kOneTimeTokenLifetimeSeconds)});
        connection.exec("update auth.users set recovery_sent_at = now() where id = $1", {userId});
        mail = MailMessage{email, "Reset your password",
                           "Enter this code in Ulmora to choose a new password: " + code +
                               "\n\nThe code works once, within one hour.\n",
                           code, std::nullopt};
    });
    if (mail)
        m_mailbox.deliver(*mail);
    sendJson(res, 200, nlohmann::ordered_json::object());
}

void AuthService::verify(const httplib::Request& req, httplib::Response& res)
{
    const auto body = jsonBody(req);
    const std::string type = stringField(body, "type");
    if (type != "recovery")
        throw ApiError::auth(400, "validation_failed", "Only recovery codes are verified here");
    const std::string email = normalisedEmail(body);
    limit(m_limits.verification, req, email);
    const std::string code = stringField(body, "token");
    const auto session = inTransaction(m_pool, [&](PgConnection& connection) -> std::optional<nlohmann::ordered_json> {
        // The newest code, locked: guesses at an address's codes wait for each other, so each
        // counts the others' wrong ones.
        const auto latest = connection.exec(
            "select t.id, u.id::text from auth.users u join auth.one_time_tokens t on t.user_id = u.id "
            "where lower(u.email) = $1 and t.kind = 'recovery' and t.used_at is null and t.expires_at > now() "
            "order by t.id desc limit 1 for update of t",
            {email});
        if (latest.rows() == 0) {
            // As long as checking a code: the time does not tell whether the address has one.
            connection.exec("select crypt($1, gen_salt('bf'))", {code});
            return std::nullopt;
        }
        const std::string tokenId = latest.text(0, 0);
        const std::string userId = latest.text(0, 1);
        const auto match = connection.exec(
            "select t.token_hash = crypt($2, t.token_hash), "
            "(select coalesce(sum(failed_attempts), 0) from auth.one_time_tokens "
            " where user_id = t.user_id and kind = 'recovery' and created_at > now() - make_interval(secs => $3::int)) "
            "from auth.one_time_tokens t where t.id = $1",
            {tokenId, code, std::to_string(kOneTimeTokenLifetimeSeconds)});
        if (std::stoi(match.text(0, 1)) >= kMaximumCodeAttempts)
            return std::nullopt; // guessed at often enough: no code of the address works for now
        if (match.text(0, 0) != "t") {
            // Kept (the transaction commits): the fifth wrong guess uses the code up.
            connection.exec("update auth.one_time_tokens set failed_attempts = failed_attempts + 1, "
                            "used_at = case when failed_attempts + 1 >= $2::int then now() end where id = $1",
                            {tokenId, std::to_string(kMaximumCodeAttempts)});
            return std::nullopt;
        }
        connection.exec("update auth.one_time_tokens set used_at = now() where id = $1", {tokenId});
        // Receiving the code proves the address, as a confirmation link would.
        connection.exec("update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()) "
                        "where id = $1",
                        {userId});
        return newSession(connection, userId, "otp");
    });
    if (!session)
        throw ApiError::auth(403, "otp_expired", "Token has expired or is invalid");
    sendJson(res, 200, *session);
}

void AuthService::verifyLink(const httplib::Request& req, httplib::Response& res)
{
    limit(m_limits.verification, req, std::string());
    const std::string target = confirmationTarget(req.get_param_value("redirect_to"));
    const std::string token = req.get_param_value("token");
    bool confirmed = false;
    if (req.get_param_value("type") == "signup" && !token.empty()) {
        confirmed = inTransaction(m_pool, [&](PgConnection& connection) {
            const auto used =
                connection.exec("update auth.one_time_tokens set used_at = now() "
                                "where token_hash = $1 and kind = 'signup' and used_at is null and expires_at > now() "
                                "returning user_id::text",
                                {crypto::sha256Hex(token)});
            if (used.rows() == 0)
                return false;
            connection.exec("update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()), "
                            "updated_at = now() where id = $1",
                            {used.text(0, 0)});
            connection.exec("update auth.identities set identity_data = identity_data || "
                            "'{\"email_verified\": true}'::jsonb where user_id = $1",
                            {used.text(0, 0)});
            return true;
        });
    }
    res.status = 303;
    res.set_header("Location", confirmed ? target
                                         : target + "#error=access_denied&error_code=otp_expired"
                                                    "&error_description=Email+link+is+invalid+or+has+expired");
}

AuthService::Caller AuthService::authenticatedCaller(PgConnection& connection, const httplib::Request& req) const
{
    const std::string token = bearerToken(req);
    JwtCodec::Verified verified;
    try {
        verified = m_codec.verify(token, nowSeconds());
    } catch (const JwtRejected& rejected) {
        throw ApiError::auth(403, "bad_jwt", std::string("invalid JWT: ") + rejected.what());
    }
    Caller caller{verified.claims.value("sub", std::string()), verified.claims.value("session_id", std::string())};
    if (caller.userId.empty() || caller.sessionId.empty())
        throw ApiError::auth(403, "bad_jwt", "invalid JWT: the token carries no user session");
    if (connection
            .exec("select 1 from auth.sessions where id::text = $1 and user_id::text = $2",
                  {caller.sessionId, caller.userId})
            .rows() == 0)
        throw ApiError::auth(403, "session_not_found", "Session from session_id claim in JWT does not exist");
    return caller;
}

void AuthService::getUser(const httplib::Request& req, httplib::Response& res)
{
    const auto user = inTransaction(m_pool, [&](PgConnection& connection) {
        return userJson(connection, authenticatedCaller(connection, req).userId);
    });
    sendJson(res, 200, user);
}

void AuthService::updateUser(const httplib::Request& req, httplib::Response& res)
{
    const auto body = jsonBody(req);
    const auto user = inTransaction(m_pool, [&](PgConnection& connection) {
        const Caller caller = authenticatedCaller(connection, req);
        if (body.contains("password")) {
            const std::string password = stringField(body, "password");
            checkPassword(password);
            const auto same = connection.exec(
                "select encrypted_password = crypt($2, encrypted_password) from auth.users where id = $1",
                {caller.userId, password});
            if (same.rows() == 1 && same.text(0, 0) == "t")
                throw ApiError::auth(422, "same_password", "New password should be different from the old password.");
            connection.exec("update auth.users set encrypted_password = auth.password_hash($2), "
                            "updated_at = now() where id = $1",
                            {caller.userId, password});
            // Whoever signed in with the old password is signed out; the session that changed it goes on.
            connection.exec("delete from auth.sessions where user_id::text = $1 and id::text <> $2",
                            {caller.userId, caller.sessionId});
        }
        return userJson(connection, caller.userId);
    });
    sendJson(res, 200, user);
}

void AuthService::logout(const httplib::Request& req, httplib::Response& res)
{
    const std::string scope = req.has_param("scope") ? req.get_param_value("scope") : "global";
    if (scope != "global" && scope != "local" && scope != "others")
        throw ApiError::auth(400, "validation_failed", "Unsupported logout scope");
    inTransaction(m_pool, [&](PgConnection& connection) {
        const Caller caller = authenticatedCaller(connection, req);
        if (scope == "local")
            connection.exec("delete from auth.sessions where id::text = $1", {caller.sessionId});
        else if (scope == "others")
            connection.exec("delete from auth.sessions where user_id::text = $1 and id::text <> $2",
                            {caller.userId, caller.sessionId});
        else
            connection.exec("delete from auth.sessions where user_id::text = $1", {caller.userId});
    });
    res.status = 204;
}

} // namespace ulmora::backend
