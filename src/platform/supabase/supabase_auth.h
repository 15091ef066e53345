#pragma once

#include "platform/supabase/auth_session.h"
#include "platform/supabase/auth_state_stream.h"
#include "platform/supabase/http_transport.h"
#include "platform/supabase/supabase_client_options.h"
#include "platform/supabase/url_query.h"
#include "platform/ui/completer.h"

#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SessionStore;

// What the service answered to a sign-up: a session when the account could be used at once,
// otherwise the user (if any) whose e-mail address must be confirmed first.
struct SignUpResult {
    std::optional<AuthSession> session;
    std::optional<AuthUser> user;
};

// The client of the authentication service. It keeps the session (stored through SessionStore,
// restored at start), refreshes it before the access token expires, and publishes every change of
// the sign-in state on stateChanges(). Errors of the service throw AuthError, a missing connection
// ConnectionError.
//
// A refresh that cannot get through (no line, a passing fault of the service) keeps the session and
// is tried again, after the pauses of RefreshRetryPauses, until it gets through, however long the
// line stays down; only the service refusing the refresh token (a 4xx answer other than 429) ends
// the session. The callers of a refresh get the outcome of its next round: a lost line fails them
// as it fails any request, and the rounds go on behind them; a caller during a pause starts the
// next round at once.
class SupabaseAuth : public QObject {
    Q_OBJECT
public:
    // `secondsSinceEpoch` tells the time by which the token's expiry is judged; empty: the real time.
    SupabaseAuth(HttpTransport& transport, QUrl baseUrl, QString publishableKey, SessionStore& store,
                 std::function<qint64()> secondsSinceEpoch = {}, RefreshRetryPauses retryPauses = {},
                 QObject* parent = nullptr);
    ~SupabaseAuth() override;

    // Restores a stored session (refreshing it when its access token has run out) and publishes
    // the initial-session event. A stored session whose refresh is refused is dropped; one that
    // cannot be refreshed for want of a connection is kept, and its refresh goes on being tried.
    QCoro::Task<void> restoreSession();

    QCoro::Task<AuthSession> signInWithPassword(QString email, QString password);
    // `redirectTo` (may be empty) is where the confirmation link of the e-mail leads.
    QCoro::Task<SignUpResult> signUp(QString email, QString password, QString redirectTo);
    // Asks the service to e-mail a password-recovery code to the address.
    QCoro::Task<void> resetPasswordForEmail(QString email);
    // Signs the user in for recovery (password-recovery event).
    QCoro::Task<AuthSession> verifyRecoveryCode(QString email, QString code);
    // Sets the signed-in user's password (user-updated event).
    QCoro::Task<AuthUser> updatePassword(QString newPassword);
    // Ends the session on the service and here. The session ends here whatever the service answers,
    // or when it cannot be reached: only the revoke is then left undone.
    QCoro::Task<void> signOut();
    // A new access token now (token-refreshed event). A refused refresh token ends the session.
    QCoro::Task<AuthSession> refreshSession();
    // Ends the retries of a refresh that could not get through, and the pause before the next one:
    // for the end of the program, so nothing is left waiting for a later try. The caller then
    // aborts the requests in flight. A refresh asked for afterwards starts afresh.
    void stopRefreshRetries();
    // A refresh is under way (a round of it, or the pause before the next), or a caller still has
    // to take the outcome of one.
    bool isRefreshing() const { return m_runningRefreshes > 0 || m_refreshWaiters > 0; }

    const std::optional<AuthSession>& currentSession() const { return m_session; }
    std::optional<AuthUser> currentUser() const;
    AuthStateStream& stateChanges() { return m_stream; }

    // For requests of the data interface: an access token that is not about to expire (refreshed
    // first when it is), or empty text when nobody is signed in.
    QCoro::Task<QString> validAccessToken();
    // After the data interface refused `rejectedToken` (expired, or not taken at all: signed with a
    // key the back end no longer has): a fresh token (refreshing once unless that already happened
    // meanwhile), or empty text when the session has ended.
    QCoro::Task<QString> tokenAfterRejection(QString rejectedToken);

private:
    // The outcome of one round of a refresh, for the callers waiting for it.
    struct RefreshRound {
        bool settled = false;
        std::exception_ptr error;
        std::vector<Completer<bool>> waiters;
    };
    // A refresh in flight: its rounds, until one gets through or the token is refused.
    struct RefreshRun {
        quint64 sessionGeneration = 0;
        quint64 stopCount = 0;
        std::shared_ptr<RefreshRound> next = std::make_shared<RefreshRound>();
        // While it pauses before its next round: completed when the pause is over.
        std::optional<Completer<bool>> pauseOver;
    };

    QCoro::Task<Json> call(QByteArray method, QString path, QueryParameters query, Json body, QString bearer);
    QCoro::Task<void> refreshShared();
    QCoro::Task<void> runRefresh(std::shared_ptr<RefreshRun> run, QString refreshToken);
    // The session `refreshToken` is exchanged for; a lost connection is tried again at once, a few
    // times, before it is passed on.
    QCoro::Task<AuthSession> refreshed(std::shared_ptr<RefreshRun> run, QString refreshToken);
    bool isCurrent(const RefreshRun& run) const;
    bool isStopped(const RefreshRun& run) const { return run.stopCount != m_stopCount; }
    void settle(RefreshRun& run, std::exception_ptr error);
    static void endPause(RefreshRun& run);
    // The session changes: a refresh of the one before has nothing left to do.
    void endRefreshOfFormerSession();
    QCoro::Task<void> adopt(AuthSession session, AuthChangeEvent event);
    QCoro::Task<void> drop();
    bool isExpiring(const AuthSession& session) const;
    qint64 nowSeconds() const;

    HttpTransport& m_transport;
    QUrl m_baseUrl;
    QString m_publishableKey;
    SessionStore& m_store;
    std::function<qint64()> m_secondsSinceEpoch;
    RefreshRetryPauses m_retryPauses;
    AuthStateStream m_stream;
    std::optional<AuthSession> m_session;
    quint64 m_sessionGeneration = 0;
    quint64 m_stopCount = 0;
    int m_runningRefreshes = 0;
    int m_refreshWaiters = 0;
    std::shared_ptr<RefreshRun> m_refresh; // the refresh in flight for the current session, if any
};
