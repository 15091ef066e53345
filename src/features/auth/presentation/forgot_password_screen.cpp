#include "features/auth/presentation/forgot_password_screen.h"

#include "features/auth/presentation/auth_field_rules.h"
#include "platform/diagnostics/caught_failure.h"
#include "production/repositories/auth_failure.h"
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
    addSubmitButton(QStringLiteral("Send reset code"));
    addLink(QStringLiteral("backToSignInLink"), {}, QStringLiteral("Back to sign in"), std::move(onBack));
}

ScopedTask<> ForgotPasswordScreen::submit()
{
    if (isBusy()) {
        co_return;
    }
    const QString email = m_email->text().trimmed();
    setServerError({});
    const QString emailError = AuthFieldRules::emailError(email);
    m_email->setErrorText(emailError);
    if (!emailError.isEmpty()) {
        co_return;
    }
    setBusy(true);
    try {
        co_await m_auth.requestPasswordReset(email);
        setBusy(false);
        // The flow replaces this page with the code page.
        const std::function<void(const QString&)> onCodeSent = m_onCodeSent;
        if (onCodeSent) {
            onCodeSent(email);
        }
        co_return;
    } catch (const AuthFailure& failure) {
        logCaught("Asking for a password reset");
        setServerError(failure.message());
    } catch (...) {
        logCaught("Asking for a password reset");
        // Not a failure of the service: nothing to tell beyond leaving the busy state.
    }
    setBusy(false);
}
