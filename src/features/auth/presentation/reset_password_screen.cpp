#include "features/auth/presentation/reset_password_screen.h"

#include "features/auth/presentation/auth_field_rules.h"
#include "platform/diagnostics/caught_failure.h"
#include "production/repositories/auth_failure.h"
#include "production/repositories/auth_repository.h"

ResetPasswordScreen::ResetPasswordScreen(AuthRepository& auth, const QString& email, std::function<void()> onDone,
                                         std::function<void()> onStartOver, QWidget* parent)
    : AuthFormPage(QStringLiteral("Enter your reset code"),
                   QStringLiteral("If an account exists for ") + email +
                       QStringLiteral(", we've sent a reset code to it. Enter it below with your new password."),
                   parent)
    , m_auth(auth)
    , m_email(email)
    , m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("resetPasswordScreen"));
    m_code = addField(QStringLiteral("codeField"), QStringLiteral("Reset code"), QStringLiteral("pin"),
                      KeyboardKind::number, InputAction::next);
    m_newPassword = addField(QStringLiteral("newPasswordField"), QStringLiteral("New password"), QStringLiteral("lock"),
                             KeyboardKind::text, InputAction::next, {QStringLiteral("newPassword")});
    m_confirmPassword =
        addField(QStringLiteral("confirmPasswordField"), QStringLiteral("Confirm new password"), QStringLiteral("lock"),
                 KeyboardKind::text, InputAction::done, {QStringLiteral("newPassword")});
    makePasswordFields(m_newPassword, {m_newPassword, m_confirmPassword});
    addSubmitButton(QStringLiteral("Reset password"));
    addLink(QStringLiteral("startOverLink"), {}, QStringLiteral("Didn't get a code? Start over"),
            std::move(onStartOver));
}

bool ResetPasswordScreen::validate()
{
    const QString codeError =
        m_code->text().trimmed().isEmpty() ? QStringLiteral("Enter the code we emailed you") : QString();
    const QString passwordError = AuthFieldRules::newPasswordError(m_newPassword->text());
    const QString confirmError =
        m_confirmPassword->text() != m_newPassword->text() ? QStringLiteral("Passwords do not match") : QString();
    m_code->setErrorText(codeError);
    m_newPassword->setErrorText(passwordError);
    m_confirmPassword->setErrorText(confirmError);
    return codeError.isEmpty() && passwordError.isEmpty() && confirmError.isEmpty();
}

ScopedTask<> ResetPasswordScreen::submit()
{
    if (isBusy()) {
        co_return;
    }
    setServerError({});
    if (!validate()) {
        co_return;
    }
    const QString code = m_code->text().trimmed();
    const QString email = m_email;
    const QString newPassword = m_newPassword->text();
    setBusy(true);
    try {
        co_await m_auth.confirmPasswordReset(code, email, newPassword);
        setBusy(false);
        // The flow replaces this page with sign in.
        const std::function<void()> onDone = m_onDone;
        if (onDone) {
            onDone();
        }
        co_return;
    } catch (const AuthFailure& failure) {
        logCaught("Resetting the password");
        setServerError(failure.message());
    } catch (...) {
        logCaught("Resetting the password");
        // Not a failure of the service: nothing to tell beyond leaving the busy state.
    }
    setBusy(false);
}
