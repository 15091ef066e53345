#pragma once

#include "platform/supabase/auth_session.h"
#include "platform/supabase/auth_state_stream.h"
#include "platform/supabase/http_transport.h"
#include "platform/supabase/url_query.h"

#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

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
class SupabaseAuth : public QObject {
    Q_OBJECT
public:
    // `secondsSinceEpoch` tells the time by which the token's expiry is judged; empty: the real time.
    SupabaseAuth(HttpTransport& transport, QUrl baseUrl, QString publishableKey, SessionStore& store,
                 std::function<qint64()> secondsSinceEpoch = {}, QObject* parent = nullptr);
    ~SupabaseAuth() override;

    // Restores a stored session (refreshing it when its access token has run out) and publishes
    // the initial-session event. A stored session whose refresh is refused is dropped; one that
    // cannot be refreshed for want of a connection is kept.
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

    const std::optional<AuthSession>& currentSession() const { return m_session; }
    std::optional<AuthUser> currentUser() const;
    AuthStateStream& stateChanges() { return m_stream; }

    // For requests of the data interface: an access token that is not about to expire (refreshed
    // first when it is), or empty text when nobody is signed in.
    QCoro::Task<QString> validAccessToken();
    // After the data interface refused `rejectedToken` as expired: a fresh token (refreshing unless
    // that already happened meanwhile), or empty text when the session has ended.
    QCoro::Task<QString> tokenAfterExpiry(QString rejectedToken);

Q_SIGNALS:
    void refreshSettled();

private:
    struct RefreshOutcome {
        std::exception_ptr error;
    };

    QCoro::Task<Json> call(QByteArray method, QString path, QueryParameters query, Json body, QString bearer);
    QCoro::Task<void> refreshShared();
    // The session `refreshToken` is exchanged for; a lost connection is tried again at once, a few
    // times, before it is passed on.
    QCoro::Task<AuthSession> refreshed(QString refreshToken);
    QCoro::Task<void> adopt(AuthSession session, AuthChangeEvent event);
    QCoro::Task<void> drop();
    bool isExpiring(const AuthSession& session) const;
    qint64 nowSeconds() const;

    HttpTransport& m_transport;
    QUrl m_baseUrl;
    QString m_publishableKey;
    SessionStore& m_store;
    std::function<qint64()> m_secondsSinceEpoch;
    AuthStateStream m_stream;
    std::optional<AuthSession> m_session;
    quint64 m_sessionGeneration = 0;
    std::shared_ptr<RefreshOutcome> m_refresh; // the refresh in flight, if any
};
