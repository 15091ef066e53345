/*
 * Finishes a password reset with the e-mailed code and a new password typed twice. The address
 * comes from the constructor and is both shown in the subtitle and sent with the request, so the
 * user does not type it again. validate() checks the three fields together and submit() awaits the
 * reset. Success runs m_onDone, while failure keeps the page for another try.
 */
#include "features/auth/presentation/reset_password_screen.h"

#include "features/auth/presentation/auth_field_rules.h"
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
    m_code->setRule(AppTextField::requiredRule(QStringLiteral("Enter the code we emailed you")));
    m_newPassword->setRule(&AuthFieldRules::newPasswordError);
    // Compares with the new password as it stands at the time of the check. With "secret12" above,
    // "secret1" gives the message and "secret12" an empty string, meaning no error. Two empty
    // fields match, so emptiness is left to the new password's own rule.
    m_confirmPassword->setRule([this](const QString& confirmation) {
        return confirmation != m_newPassword->text() ? QStringLiteral("Passwords do not match") : QString();
    });
    // The confirmation is right or wrong by the new password too.
    connect(m_newPassword, &AppTextField::textChanged, m_confirmPassword, &AppTextField::recheck);
    addSubmitButton(QStringLiteral("Reset password"));
    addLink(QStringLiteral("startOverLink"), {}, QStringLiteral("Didn't get a code? Start over"),
            std::move(onStartOver));
}

bool ResetPasswordScreen::validate()
{
    return AppTextField::checkAll({m_code, m_newPassword, m_confirmPassword});
}

ScopedTask<> ResetPasswordScreen::submit()
{
    setBusy(true);
    try {
        // Spaces around the code, easily picked up when pasting, are dropped; the password is sent
        // untouched.
        co_await m_auth.confirmPasswordReset(m_code->text().trimmed(), m_email, m_newPassword->text());
        // Cleared before m_onDone runs, since that call puts another page in place of this one.
        setBusy(false);
        // The flow replaces this page with sign in.
        const std::function<void()> onDone = m_onDone;
        if (onDone) {
            onDone();
        }
        // Skips the setBusy below, which serves the failure path.
        co_return;
    } catch (...) {
        showRequestFailure("Resetting the password");
    }
    setBusy(false);
}
