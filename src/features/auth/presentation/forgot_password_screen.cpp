/*
 * Asks for a reset code for one e-mail address and passes that address on. submit() marks the page
 * busy and awaits the request. On success it calls the function given to the constructor; on
 * failure the page stays and reports it.
 */
#include "features/auth/presentation/forgot_password_screen.h"

#include "features/auth/presentation/auth_field_rules.h"
#include "production/repositories/auth_repository.h"

ForgotPasswordScreen::ForgotPasswordScreen(AuthRepository& auth, std::function<void(const QString&)> onCodeSent,
                                           std::function<void()> onBack, QWidget* parent)
    : AuthFormPage(QStringLiteral("Reset your password"),
                   QStringLiteral("Enter your account email and, if it matches an account, we'll send a reset code "
                                  "to it."),
                   parent)
    , m_auth(auth)
    , m_onCodeSent(std::move(onCodeSent))
{
    setObjectName(QStringLiteral("forgotPasswordScreen"));
    m_email = addField(QStringLiteral("emailField"), QStringLiteral("Email"), QStringLiteral("mail"),
                       KeyboardKind::email, InputAction::done, {QStringLiteral("email")});
    m_email->setRule(&AuthFieldRules::emailError);
    addSubmitButton(QStringLiteral("Send reset code"));
    addLink(QStringLiteral("backToSignInLink"), {}, QStringLiteral("Back to sign in"), std::move(onBack));
}

bool ForgotPasswordScreen::validate()
{
    return m_email->check();
}

ScopedTask<> ForgotPasswordScreen::submit()
{
    // Read once before the wait, so the address handed on is the one the request was made with,
    // whatever the field holds by then.
    const QString email = m_email->text().trimmed();
    setBusy(true);
    try {
        co_await m_auth.requestPasswordReset(email);
        setBusy(false);
        // The flow replaces this page with the code page.
        const std::function<void(const QString&)> onCodeSent = m_onCodeSent;
        if (onCodeSent) {
            onCodeSent(email);
        }
        // Leaves before the setBusy below, because the callback may have replaced this page.
        co_return;
    } catch (...) {
        showRequestFailure("Asking for a password reset");
    }
    setBusy(false);
}
