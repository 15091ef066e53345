#pragma once

#include "production/repositories/auth_repository.h"

#include <exception>

class AuthError;
class SupabaseClient;

// AuthRepository over the back end's authentication service.
class SupabaseAuthRepository : public AuthRepository {
public:
    explicit SupabaseAuthRepository(SupabaseClient& client);

    QCoro::Task<void> signInWithEmail(QString email, QString password) override;
    QCoro::Task<SignUpOutcome> signUpWithEmail(QString email, QString password) override;
    QCoro::Task<void> requestPasswordReset(QString email) override;
    QCoro::Task<void> confirmPasswordReset(QString code, QString email, QString newPassword) override;
    QCoro::Task<void> signOut() override;
    [[nodiscard]] AuthStateSubscription sessionState(QObject* context, StateHandler onState,
                                                     ErrorHandler onError = {}) override;

    // The sentence for an error of the service: five codes have sentences of their own, any other
    // code (or none) gives the service's own message.
    static QString messageFor(const AuthError& error);

    static constexpr const char* kExistingAccountMessage =
        "An account with this email already exists. Try signing in instead.";
    static constexpr const char* kRateLimitMessage = "Too many attempts — please wait a moment and try again.";
    static constexpr const char* kInvalidCodeMessage =
        "That code is invalid or has expired. Request a new one and try again.";

private:
    QCoro::Task<SignUpOutcome> signUp(QString email, QString password);
    static bool mayFollowAnEarlierSignUp(const AuthError& error);
    // After a sign-up answered as an address already registered: signedIn or confirmationRequired
    // when the account takes this password, else `refusal` is thrown.
    QCoro::Task<SignUpOutcome> outcomeOfEarlierSignUp(QString email, QString password, std::exception_ptr refusal);
    QCoro::Task<void> verifyRecoveryCode(QString code, QString email);

    SupabaseClient& m_client;
};
