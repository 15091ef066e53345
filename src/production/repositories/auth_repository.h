#pragma once

#include "platform/supabase/auth_state_stream.h"
#include "production/entities/auth_session_state.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

// Sign-in, sign-up, password recovery, sign-out and the sign-in state. Failures are AuthFailure.
class AuthRepository {
public:
    using StateHandler = std::function<void(const AuthSessionState&)>;
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    virtual ~AuthRepository() = default;

    virtual QCoro::Task<void> signInWithEmail(QString email, QString password) = 0;
    virtual QCoro::Task<SignUpOutcome> signUpWithEmail(QString email, QString password) = 0;
    virtual QCoro::Task<void> requestPasswordReset(QString email) = 0;
    // Verifies the e-mailed code, sets the new password and signs out (also when setting it failed).
    virtual QCoro::Task<void> confirmPasswordReset(QString code, QString email, QString newPassword) = 0;
    virtual QCoro::Task<void> signOut() = 0;

    // The sign-in state: the current state first, then every change, until the subscription is
    // cancelled or `context` is destroyed. Errors of the stream reach `onError`.
    [[nodiscard]] virtual AuthStateSubscription sessionState(QObject* context, StateHandler onState,
                                                             ErrorHandler onError = {}) = 0;
};
