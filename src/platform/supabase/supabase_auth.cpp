#include "platform/supabase/supabase_auth.h"

#include "platform/diagnostics/caught_failure.h"
#include "platform/diagnostics/log_categories.h"
#include "platform/supabase/auth_error.h"
#include "platform/supabase/connection_error.h"
#include "platform/supabase/session_store.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>

namespace {

// Refresh this long before the access token expires (at most half its lifetime).
constexpr qint64 kRefreshMarginSeconds = 60;
// How often one round of a refresh sends it before a lost connection ends the round. The service
// answers a refresh token whose exchange the client never heard of with the session it issued
// then, so a refresh whose answer was cut off is taken again at once, and its callers get it.
constexpr int kRefreshTries = 3;

// The service refused the refresh token itself (not a lost connection, a server fault or a limit).
bool isRefusal(const AuthError& error)
{
    return error.status() >= 400 && error.status() < 500 && error.status() != 429;
}

} // namespace

SupabaseAuth::SupabaseAuth(HttpTransport& transport, QUrl baseUrl, QString publishableKey, SessionStore& store,
                           std::function<qint64()> secondsSinceEpoch, RefreshRetryPauses retryPauses, QObject* parent)
    : QObject(parent)
    , m_transport(transport)
    , m_baseUrl(std::move(baseUrl))
    , m_publishableKey(std::move(publishableKey))
    , m_store(store)
    , m_secondsSinceEpoch(std::move(secondsSinceEpoch))
    , m_retryPauses(retryPauses)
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
    endRefreshOfFormerSession();
    co_await m_store.save(jsonBytes(session.toJson()));
    m_stream.publish({event, std::move(session)});
}

QCoro::Task<void> SupabaseAuth::drop()
{
    m_session.reset();
    ++m_sessionGeneration;
    endRefreshOfFormerSession();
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
        try {
            co_await refreshShared();
        } catch (const std::exception&) {
            // Refused: the refresh has dropped the session. No connection or a passing fault: the
            // session is kept and its refresh goes on being tried.
            logCaught("Refreshing the stored session at start");
        }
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

QCoro::Task<AuthSession> SupabaseAuth::refreshed(std::shared_ptr<RefreshRun> run, QString refreshToken)
{
    for (int tries = 1;; ++tries) {
        try {
            QueryParameters query{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
            Json request = Json::object();
            request["refresh_token"] = refreshToken.toStdString();
            const Json body = co_await call("POST", QStringLiteral("token"), std::move(query), std::move(request), {});
            co_return AuthSession::fromJson(body, nowSeconds());
        } catch (const ConnectionError&) {
            if (tries >= kRefreshTries || isStopped(*run))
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

bool SupabaseAuth::isCurrent(const RefreshRun& run) const
{
    return m_refresh.get() == &run && run.sessionGeneration == m_sessionGeneration;
}

void SupabaseAuth::settle(RefreshRun& run, std::exception_ptr error)
{
    const std::shared_ptr<RefreshRound> round = std::exchange(run.next, std::make_shared<RefreshRound>());
    round->error = std::move(error);
    round->settled = true;
    for (Completer<bool>& waiter : round->waiters)
        waiter.complete(true);
}

void SupabaseAuth::endPause(RefreshRun& run)
{
    if (run.pauseOver)
        run.pauseOver->complete(true);
}

void SupabaseAuth::endRefreshOfFormerSession()
{
    if (!m_refresh)
        return;
    // It ends at its next step; one in its pause ends now.
    endPause(*m_refresh);
    m_refresh.reset();
}

void SupabaseAuth::stopRefreshRetries()
{
    ++m_stopCount;
    if (!m_refresh)
        return;
    endPause(*m_refresh);
    m_refresh.reset();
}

// One refresh at a time: the service rotates refresh tokens, so a second refresh with the same
// token would be refused and end the session. Callers that arrive meanwhile wait for the round
// under way, or start the next one when the refresh is in its pause.
QCoro::Task<void> SupabaseAuth::refreshShared()
{
    if (!m_session)
        co_return;
    std::shared_ptr<RefreshRound> round;
    if (m_refresh) {
        round = m_refresh->next;
        endPause(*m_refresh);
    } else {
        auto run = std::make_shared<RefreshRun>();
        run->sessionGeneration = m_sessionGeneration;
        run->stopCount = m_stopCount;
        round = run->next;
        m_refresh = run;
        // Left to run on its own: its rounds go on after every caller has had its outcome.
        runRefresh(std::move(run), m_session->refreshToken);
    }
    if (!round->settled) {
        Completer<bool> settled(this);
        round->waiters.push_back(settled);
        ++m_refreshWaiters;
        co_await settled;
        --m_refreshWaiters;
    }
    if (round->error)
        std::rethrow_exception(round->error);
}

// The rounds of one refresh, until one gets through, the service refuses the token, the session
// changes or the retries are stopped. After a round that failed on the line (or met a passing
// fault of the service) the session stays as it is and the next round follows a pause, twice as
// long each time up to the longest. Catches everything itself: nobody awaits it.
QCoro::Task<void> SupabaseAuth::runRefresh(std::shared_ptr<RefreshRun> run, QString refreshToken)
{
    ++m_runningRefreshes;
    std::chrono::milliseconds pause = m_retryPauses.first;
    std::exception_ptr error;
    for (;;) {
        error = nullptr;
        bool refused = false;
        bool again = false;
        try {
            AuthSession fresh = co_await refreshed(run, refreshToken);
            // A sign-out or another sign-in meanwhile wins over this refresh.
            if (isCurrent(*run))
                co_await adopt(std::move(fresh), AuthChangeEvent::tokenRefreshed);
        } catch (const AuthError& caught) {
            refused = isRefusal(caught);
            again = !refused;
            error = std::current_exception();
        } catch (const ConnectionError&) {
            again = true;
            error = std::current_exception();
        } catch (...) {
            error = std::current_exception();
        }
        if (error)
            qCWarning(ulmoraBackend, "The session's refresh failed%s: %s",
                      refused ? ", refused for good" : (again ? ", to be tried again" : ""),
                      qUtf8Printable(describeFailure(error)));
        if (refused && isCurrent(*run)) {
            try {
                co_await drop();
            } catch (...) {
                logCaught("Ending the session its refresh was refused for");
            }
        }
        if (!again || isStopped(*run) || !isCurrent(*run))
            break;
        settle(*run, error);
        Completer<bool> pauseOver(this);
        run->pauseOver = pauseOver;
        QTimer::singleShot(pause, this, [pauseOver]() mutable { pauseOver.complete(true); });
        co_await pauseOver;
        run->pauseOver.reset();
        if (isStopped(*run)) {
            error = std::make_exception_ptr(ConnectionError("The refresh of the session was given up."));
            break;
        }
        if (!isCurrent(*run)) {
            error = nullptr; // the session changed: its callers take the one there is now
            break;
        }
        pause = std::min(pause * 2, m_retryPauses.longest);
    }
    if (m_refresh == run)
        m_refresh.reset();
    --m_runningRefreshes;
    settle(*run, error);
}

QCoro::Task<QString> SupabaseAuth::validAccessToken()
{
    if (!m_session)
        co_return QString();
    if (isExpiring(*m_session) || m_refresh)
        co_await refreshShared();
    co_return m_session ? m_session->accessToken : QString();
}

QCoro::Task<QString> SupabaseAuth::tokenAfterRejection(QString rejectedToken)
{
    if (m_session && m_session->accessToken == rejectedToken)
        co_await refreshShared();
    co_return m_session ? m_session->accessToken : QString();
}
