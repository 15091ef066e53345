/*
 * Registers a new account from an e-mail address and a password. The constructor adds the two
 * fields, their rules, the button and the link back to sign in; validate() checks both fields and
 * submit() sends them. There is no callback for success: the page shows the confirmation hint if
 * one is needed and otherwise leaves the next step to whoever shows it.
 */
#include "features/auth/presentation/create_account_screen.h"

#include "features/auth/presentation/auth_field_rules.h"
#include "production/repositories/auth_repository.h"

CreateAccountScreen::CreateAccountScreen(AuthRepository& auth, std::function<void()> onSignIn, QWidget* parent)
    : AuthFormPage(QStringLiteral("Create your account"), QStringLiteral("Start managing your properties with Ulmora."),
                   parent)
    , m_auth(auth)
{
    setObjectName(QStringLiteral("createAccountScreen"));
    m_email = addField(QStringLiteral("emailField"), QStringLiteral("Email"), QStringLiteral("mail"),
                       KeyboardKind::email, InputAction::next, {QStringLiteral("email")});
    m_password = addField(QStringLiteral("passwordField"), QStringLiteral("Password"), QStringLiteral("lock"),
                          KeyboardKind::text, InputAction::done, {QStringLiteral("newPassword")});
    makePasswordFields(m_password, {m_password});
    m_email->setRule(&AuthFieldRules::emailError);
    m_password->setRule(&AuthFieldRules::newPasswordError);
    addSubmitButton(QStringLiteral("Create account"));
    addLink(QStringLiteral("signInLink"), QStringLiteral("Already have an account? "), QStringLiteral("Sign in"),
            std::move(onSignIn));
}

bool CreateAccountScreen::validate()
{
    return AppTextField::checkAll({m_email, m_password});
}

ScopedTask<> CreateAccountScreen::submit()
{
    setBusy(true);
    try {
        // Spaces around the address are dropped, while the password goes out exactly as typed,
        // since a space can be part of it.
        const SignUpOutcome outcome = co_await m_auth.signUpWithEmail(m_email->text().trimmed(), m_password->text());
        if (outcome == SignUpOutcome::confirmationRequired) {
            setInfoText(QString::fromUtf8(kConfirmationHint));
        }
    } catch (...) {
        showRequestFailure("Creating an account");
    }
    setBusy(false);
}
