#include "production/supabase/repositories/supabase_auth_repository.h"

#include "build_config.h"
#include "platform/supabase/auth_error.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/repositories/auth_failure.h"
#include "production/supabase/repositories/guarded_call.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<const char*, const char*>, 5> kMessages = {{
    {"user_already_exists", SupabaseAuthRepository::kExistingAccountMessage},
    {"invalid_credentials", "Incorrect email or password."},
    {"weak_password", "Password is too weak — use at least 6 characters."},
    {"email_not_confirmed", "Please confirm your email before signing in."},
    {"over_email_send_rate_limit", SupabaseAuthRepository::kRateLimitMessage},
}};

QString verificationMessage(const AuthError& error)
{
    return QString::fromUtf8(error.code() == QLatin1String("over_email_send_rate_limit")
                                 ? SupabaseAuthRepository::kRateLimitMessage
                                 : SupabaseAuthRepository::kInvalidCodeMessage);
}

} // namespace

SupabaseAuthRepository::SupabaseAuthRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabaseAuthRepository::messageFor(const AuthError& error)
{
    for (const auto& [code, message] : kMessages) {
        if (error.code() == QLatin1String(code))
            return QString::fromUtf8(message);
    }
    return error.message();
}

QCoro::Task<void> SupabaseAuthRepository::signInWithEmail(QString email, QString password)
{
    co_await guarded<AuthFailure, AuthError>(&messageFor,
                                             m_client.auth().signInWithPassword(std::move(email), std::move(password)));
}

QCoro::Task<SignUpOutcome> SupabaseAuthRepository::signUpWithEmail(QString email, QString password)
{
    co_return co_await guarded<AuthFailure, AuthError>(&messageFor, signUp(std::move(email), std::move(password)));
}

QCoro::Task<SignUpOutcome> SupabaseAuthRepository::signUp(QString email, QString password)
{
    const QString redirectTo = QString::fromUtf8(BuildConfig::kEmailConfirmationRedirectUrl).trimmed();
    std::exception_ptr refusal;
    try {
        const SignUpResult result = co_await m_client.auth().signUp(email, password, redirectTo);
        if (result.session)
            co_return SignUpOutcome::signedIn;
        // The service answers an address that is already registered with a user without identities.
        if (!result.user || !result.user->identityCount || *result.user->identityCount != 0)
            co_return SignUpOutcome::confirmationRequired;
        refusal = std::make_exception_ptr(AuthFailure(QString::fromUtf8(kExistingAccountMessage)));
    } catch (const AuthError& error) {
        if (!mayFollowAnEarlierSignUp(error))
            throw;
        refusal = std::current_exception();
    }
    co_return co_await outcomeOfEarlierSignUp(std::move(email), std::move(password), refusal);
}

bool SupabaseAuthRepository::mayFollowAnEarlierSignUp(const AuthError& error)
{
    // The account exists, or a sign-up of the address a moment ago sent its confirmation e-mail
    // (the service sends one per address in a while).
    return error.code() == QLatin1String("user_already_exists") ||
           error.code() == QLatin1String("over_email_send_rate_limit");
}

QCoro::Task<SignUpOutcome> SupabaseAuthRepository::outcomeOfEarlierSignUp(QString email, QString password,
                                                                          std::exception_ptr refusal)
{
    // The account may be this very sign-up's: its answer lost, the request sent again (by the
    // network layer or by a second press) and answered as an address already registered. Signing
    // in with the same password tells: it works, or it says the address is still to be confirmed,
    // and the sign-up goes on as its first answer would have. Anything else is a real refusal.
    bool unconfirmed = false;
    try {
        co_await m_client.auth().signInWithPassword(std::move(email), std::move(password));
        co_return SignUpOutcome::signedIn;
    } catch (const AuthError& error) {
        unconfirmed = error.code() == QLatin1String("email_not_confirmed");
    }
    if (unconfirmed)
        co_return SignUpOutcome::confirmationRequired;
    std::rethrow_exception(refusal);
}

QCoro::Task<void> SupabaseAuthRepository::requestPasswordReset(QString email)
{
    co_await guarded<AuthFailure, AuthError>(&messageFor, m_client.auth().resetPasswordForEmail(std::move(email)));
}

QCoro::Task<void> SupabaseAuthRepository::verifyRecoveryCode(QString code, QString email)
{
    co_await m_client.auth().verifyRecoveryCode(std::move(email), std::move(code));
}

QCoro::Task<void> SupabaseAuthRepository::confirmPasswordReset(QString code, QString email, QString newPassword)
{
    // Nothing further happens after a refused code.
    co_await guarded<AuthFailure, AuthError>(&verificationMessage,
                                             verifyRecoveryCode(std::move(code), std::move(email)));

    std::exception_ptr updateFailure;
    try {
        co_await guarded<AuthFailure, AuthError>(&messageFor, m_client.auth().updatePassword(std::move(newPassword)));
    } catch (...) {
        updateFailure = std::current_exception();
    }
    // Always signed out at the end; a failing sign-out here is passed on as it is.
    co_await m_client.auth().signOut();
    if (updateFailure)
        std::rethrow_exception(updateFailure);
}

QCoro::Task<void> SupabaseAuthRepository::signOut()
{
    co_await guarded<AuthFailure, AuthError>(&messageFor, m_client.auth().signOut());
}

AuthStateSubscription SupabaseAuthRepository::sessionState(QObject* context, StateHandler onState, ErrorHandler onError)
{
    return m_client.auth().stateChanges().subscribe(
        context,
        [onState = std::move(onState)](const AuthStateEvent& event) {
            if (event.event == AuthChangeEvent::passwordRecovery)
                return;
            onState(event.session ? AuthSessionState::signedIn(event.session->user.id) : AuthSessionState::signedOut());
        },
        std::move(onError));
}
