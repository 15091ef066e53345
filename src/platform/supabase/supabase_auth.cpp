#include "platform/supabase/supabase_auth.h"

#include "platform/diagnostics/caught_failure.h"
#include "platform/diagnostics/log_categories.h"
#include "platform/supabase/auth_error.h"
#include "platform/supabase/connection_error.h"
#include "platform/supabase/session_store.h"

#include <QDateTime>

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace {

// Refresh this long before the access token expires (at most half its lifetime).
constexpr qint64 kRefreshMarginSeconds = 60;
// How often a refresh is sent before a lost connection is given up on. The service answers the
// refresh token used again shortly after its exchange with the session it issued then, so a
// refresh whose answer was lost is taken again at once, before that grace runs out.
constexpr int kRefreshTries = 3;

// The service refused the refresh token itself (not a lost connection, a server fault or a limit).
bool isRefusal(const AuthError& error)
{
    return error.status() >= 400 && error.status() < 500 && error.status() != 429;
}

} // namespace

SupabaseAuth::SupabaseAuth(HttpTransport& transport, QUrl baseUrl, QString publishableKey, SessionStore& store,
                           std::function<qint64()> secondsSinceEpoch, QObject* parent)
    : QObject(parent)
    , m_transport(transport)
    , m_baseUrl(std::move(baseUrl))
    , m_publishableKey(std::move(publishableKey))
    , m_store(store)
    , m_secondsSinceEpoch(std::move(secondsSinceEpoch))
{
}

SupabaseAuth::~SupabaseAuth() = default;

std::optional<AuthUser> SupabaseAuth::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

qint64 SupabaseAuth::nowSeconds() const
{
    return m_secondsSinceEpoch ? m_secondsSinceEpoch() : QDateTime::currentSecsSinceEpoch();
}

bool SupabaseAuth::isExpiring(const AuthSession& session) const
{
    const qint64 margin = std::min(kRefreshMarginSeconds, std::max<qint64>(session.expiresIn / 2, 0));
    return session.expiresAt - nowSeconds() <= margin;
}

QCoro::Task<Json> SupabaseAuth::call(QByteArray method, QString path, QueryParameters query, Json body, QString bearer)
{
    HttpRequest request;
    request.method = method;
    request.url = urlWithQuery(m_baseUrl, QStringLiteral("/auth/v1/") + path, encodedQuery(query));
    request.setHeader("apikey", m_publishableKey.toUtf8());
    request.setHeader("Authorization", "Bearer " + (bearer.isEmpty() ? m_publishableKey : bearer).toUtf8());
    request.setHeader("X-Supabase-Api-Version", "2024-01-01");
    request.setHeader("Accept", "application/json");
    if (!body.is_null()) {
        request.setHeader("Content-Type", "application/json;charset=UTF-8");
        request.body = jsonBytes(body);
    }
    const HttpResponse response = co_await m_transport.send(std::move(request));
    if (!response.isSuccess())
        throw AuthError::fromResponse(response.status, response.body);
    co_return parseAnswerBytes(response.body);
}

QCoro::Task<void> SupabaseAuth::adopt(AuthSession session, AuthChangeEvent event)
{
    m_session = session;
    ++m_sessionGeneration;
    co_await m_store.save(jsonBytes(session.toJson()));
    m_stream.publish({event, std::move(session)});
}

QCoro::Task<void> SupabaseAuth::drop()
{
    m_session.reset();
    ++m_sessionGeneration;
    co_await m_store.clear();
    m_stream.publish({AuthChangeEvent::signedOut, std::nullopt});
}

QCoro::Task<void> SupabaseAuth::restoreSession()
{
    std::optional<AuthSession> restored;
    const std::optional<QByteArray> stored = co_await m_store.load();
    if (stored) {
        try {
            restored = AuthSession::fromJson(parseJsonBytes(*stored), nowSeconds());
        } catch (const std::exception&) {
            restored.reset(); // unreadable: as if nothing were stored
        }
        if (!restored)
            co_await m_store.clear();
    }
    m_session = restored;
    ++m_sessionGeneration;

    if (m_session && isExpiring(*m_session)) {
        bool refused = false;
        const QString refreshToken = m_session->refreshToken;
        try {
            m_session = co_await refreshed(refreshToken);
        } catch (const AuthError& error) {
            refused = isRefusal(error);
            logCaught("Refreshing the stored session at start");
        } catch (const std::exception&) {
            // No connection or a passing fault: keep the session; the next request refreshes it.
            logCaught("Refreshing the stored session at start");
        }
        if (refused) {
            m_session.reset();
            co_await m_store.clear();
        } else {
            co_await m_store.save(jsonBytes(m_session->toJson()));
        }
        ++m_sessionGeneration;
    }
    m_stream.publish({AuthChangeEvent::initialSession, m_session});
}

QCoro::Task<AuthSession> SupabaseAuth::signInWithPassword(QString email, QString password)
{
    QueryParameters query{{QStringLiteral("grant_type"), QStringLiteral("password")}};
    Json body{{"email", email.toStdString()}, {"password", password.toStdString()}};
    const Json answer = co_await call("POST", QStringLiteral("token"), std::move(query), std::move(body), {});
    AuthSession session = AuthSession::fromJson(answer, nowSeconds());
    co_await adopt(session, AuthChangeEvent::signedIn);
    co_return session;
}

QCoro::Task<SignUpResult> SupabaseAuth::signUp(QString email, QString password, QString redirectTo)
{
    QueryParameters query;
    if (!redirectTo.isEmpty())
        query.emplace_back(QStringLiteral("redirect_to"), redirectTo);
    Json body{{"email", email.toStdString()}, {"password", password.toStdString()}, {"data", Json::object()}};
    const Json answer = co_await call("POST", QStringLiteral("signup"), std::move(query), std::move(body), {});

    SignUpResult result;
    if (answer.is_object() && answer.contains("access_token")) {
        result.session = AuthSession::fromJson(answer, nowSeconds());
        result.user = result.session->user;
        co_await adopt(*result.session, AuthChangeEvent::signedIn);
    } else if (answer.is_object() && answer.contains("id")) {
        result.user = AuthUser::fromJson(answer);
    } else if (answer.is_object() && answer.contains("user") && answer["user"].is_object()) {
        result.user = AuthUser::fromJson(answer["user"]);
    }
    co_return result;
}

QCoro::Task<void> SupabaseAuth::resetPasswordForEmail(QString email)
{
    Json body{{"email", email.toStdString()}};
    co_await call("POST", QStringLiteral("recover"), {}, std::move(body), {});
}

QCoro::Task<AuthSession> SupabaseAuth::verifyRecoveryCode(QString email, QString code)
{
    Json body{{"type", "recovery"}, {"email", email.toStdString()}, {"token", code.toStdString()}};
    const Json answer = co_await call("POST", QStringLiteral("verify"), {}, std::move(body), {});
    AuthSession session = AuthSession::fromJson(answer, nowSeconds());
    co_await adopt(session, AuthChangeEvent::passwordRecovery);
    co_return session;
}

QCoro::Task<AuthUser> SupabaseAuth::updatePassword(QString newPassword)
{
    const QString token = co_await validAccessToken();
    if (token.isEmpty())
        throw AuthError(QStringLiteral("session_missing"), QStringLiteral("Auth session missing!"), 400);
    const quint64 generation = m_sessionGeneration;
    Json body{{"password", newPassword.toStdString()}};
    const Json answer = co_await call("PUT", QStringLiteral("user"), {}, std::move(body), token);
    AuthUser user = AuthUser::fromJson(answer);
    if (m_session && generation == m_sessionGeneration) {
        AuthSession session = *m_session;
        session.user = user;
        co_await adopt(std::move(session), AuthChangeEvent::userUpdated);
    }
    co_return user;
}

QCoro::Task<void> SupabaseAuth::signOut()
{
    if (m_session) {
        const QString token = m_session->accessToken;
        try {
            QueryParameters query{{QStringLiteral("scope"), QStringLiteral("local")}};
            co_await call("POST", QStringLiteral("logout"), std::move(query), nullptr, token);
        } catch (const std::exception&) {
            // The revoke is tried only: without the service (no connection, a fault of its own) or
            // for a session it no longer knows, the session still ends on this machine, so that its
            // tokens are not left behind on a shared computer.
        }
    }
    co_await drop();
}

QCoro::Task<AuthSession> SupabaseAuth::refreshed(QString refreshToken)
{
    for (int tries = 1;; ++tries) {
        try {
            QueryParameters query{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
            Json request = Json::object();
            request["refresh_token"] = refreshToken.toStdString();
            const Json body = co_await call("POST", QStringLiteral("token"), std::move(query), std::move(request), {});
            co_return AuthSession::fromJson(body, nowSeconds());
        } catch (const ConnectionError&) {
            if (tries >= kRefreshTries)
                throw;
        }
    }
}

QCoro::Task<AuthSession> SupabaseAuth::refreshSession()
{
    if (!m_session)
        throw AuthError(QStringLiteral("session_missing"), QStringLiteral("Auth session missing!"), 400);
    co_await refreshShared();
    if (!m_session)
        throw AuthError(QStringLiteral("session_missing"), QStringLiteral("Auth session missing!"), 400);
    // A copy: QCoro moves from a non-const lvalue given to co_return.
    co_return AuthSession(*m_session);
}

// One refresh at a time: the service rotates refresh tokens, so a second refresh with the same
// token would be refused and end the session. Callers that arrive meanwhile wait for the first.
QCoro::Task<void> SupabaseAuth::refreshShared()
{
    if (m_refresh) {
        const std::shared_ptr<RefreshOutcome> outcome = m_refresh;
        co_await qCoro(this, &SupabaseAuth::refreshSettled);
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        co_return;
    }
    if (!m_session)
        co_return;

    const auto outcome = std::make_shared<RefreshOutcome>();
    m_refresh = outcome;
    const quint64 generation = m_sessionGeneration;
    const QString refreshToken = m_session->refreshToken;
    bool refused = false;
    try {
        AuthSession fresh = co_await refreshed(refreshToken);
        // A sign-out or another sign-in meanwhile wins over this refresh.
        if (generation == m_sessionGeneration)
            co_await adopt(std::move(fresh), AuthChangeEvent::tokenRefreshed);
    } catch (const AuthError& error) {
        refused = isRefusal(error);
        outcome->error = std::current_exception();
    } catch (...) {
        outcome->error = std::current_exception();
    }
    if (outcome->error)
        qCWarning(ulmoraBackend, "The session's refresh failed%s: %s", refused ? ", refused for good" : "",
                  qUtf8Printable(describeFailure(outcome->error)));
    if (refused && generation == m_sessionGeneration)
        co_await drop();
    m_refresh.reset();
    Q_EMIT refreshSettled();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

QCoro::Task<QString> SupabaseAuth::validAccessToken()
{
    if (!m_session)
        co_return QString();
    if (isExpiring(*m_session) || m_refresh)
        co_await refreshShared();
    co_return m_session ? m_session->accessToken : QString();
}

QCoro::Task<QString> SupabaseAuth::tokenAfterExpiry(QString rejectedToken)
{
    if (m_session && m_session->accessToken == rejectedToken)
        co_await refreshShared();
    co_return m_session ? m_session->accessToken : QString();
}
