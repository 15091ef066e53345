#include "features/auth/presentation/sign_in_screen.h"

#include "features/auth/presentation/auth_field_rules.h"
#include "features/auth/presentation/auth_link_button.h"
#include "platform/diagnostics/caught_failure.h"
#include "production/repositories/auth_failure.h"
#include "production/repositories/auth_repository.h"

SignInScreen::SignInScreen(AuthRepository& auth, std::function<void()> onCreateAccount,
                           std::function<void()> onForgotPassword, const QString& notice, QWidget* parent)
    : AuthFormPage(QStringLiteral("Sign in"), QStringLiteral("Welcome back to Ulmora."), parent)
    , m_auth(auth)
{
    setObjectName(QStringLiteral("signInScreen"));
    m_email = addField(QStringLiteral("emailField"), QStringLiteral("Email"), QStringLiteral("mail"),
                       KeyboardKind::email, InputAction::next, {QStringLiteral("email")});
    m_password = addField(QStringLiteral("passwordField"), QStringLiteral("Password"), QStringLiteral("lock"),
                          KeyboardKind::text, InputAction::done, {QStringLiteral("password")});
    makePasswordFields(m_password, {m_password});
    addLink(QStringLiteral("forgotPasswordLink"), {}, QStringLiteral("Forgot password?"), std::move(onForgotPassword),
            Qt::AlignRight);
    addSubmitButton(QStringLiteral("Sign in"));
    addLink(QStringLiteral("createAccountLink"), QStringLiteral("Don't have an account? "),
            QStringLiteral("Create one"), std::move(onCreateAccount));
    setInfoText(notice);
}

bool SignInScreen::validate()
{
    const QString emailError = AuthFieldRules::emailError(m_email->text());
    const QString passwordError = m_password->text().isEmpty() ? QStringLiteral("Enter your password") : QString();
    m_email->setErrorText(emailError);
    m_password->setErrorText(passwordError);
    return emailError.isEmpty() && passwordError.isEmpty();
}

ScopedTask<> SignInScreen::submit()
{
    if (isBusy()) {
        co_return;
    }
    setServerError({});
    setInfoText({});
    if (!validate()) {
        co_return;
    }
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    setBusy(true);
    try {
        co_await m_auth.signInWithEmail(email, password);
    } catch (const AuthFailure& failure) {
        logCaught("Signing in");
        setServerError(failure.message());
    } catch (...) {
        logCaught("Signing in");
        // Not a failure of the service: nothing to tell beyond leaving the busy state.
    }
    setBusy(false);
}
