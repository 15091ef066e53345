/*
 * Signs in with an e-mail address and a password, and offers links to create an account or reset
 * the password. The constructor sets up the fields, links and button, validate() checks both
 * fields and submit() sends them. Success triggers no call from here, so whoever shows the page
 * must watch the sign-in state.
 */
#include "features/auth/presentation/sign_in_screen.h"

#include "features/auth/presentation/auth_field_rules.h"
#include "features/auth/presentation/auth_link_button.h"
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
    m_email->setRule(&AuthFieldRules::emailError);
    // Tests for emptiness alone, not by newPasswordError: an existing password is for the server
    // to judge, whatever the rules for new ones.
    m_password->setRule(
        [](const QString& password) { return password.isEmpty() ? QStringLiteral("Enter your password") : QString(); });
    addLink(QStringLiteral("forgotPasswordLink"), {}, QStringLiteral("Forgot password?"), std::move(onForgotPassword),
            Qt::AlignRight);
    addSubmitButton(QStringLiteral("Sign in"));
    addLink(QStringLiteral("createAccountLink"), QStringLiteral("Don't have an account? "),
            QStringLiteral("Create one"), std::move(onCreateAccount));
    // The flow passes an empty notice until a password reset has succeeded.
    setInfoText(notice);
}

bool SignInScreen::validate()
{
    return AppTextField::checkAll({m_email, m_password});
}

ScopedTask<> SignInScreen::submit()
{
    setBusy(true);
    try {
        co_await m_auth.signInWithEmail(m_email->text().trimmed(), m_password->text());
    } catch (...) {
        showRequestFailure("Signing in");
    }
    // Reached after success and failure alike, so the page does not stay busy.
    setBusy(false);
}
