#include "features/auth/presentation/create_account_screen.h"

#include "features/auth/presentation/auth_field_rules.h"
#include "platform/diagnostics/caught_failure.h"
#include "production/repositories/auth_failure.h"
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
    addSubmitButton(QStringLiteral("Create account"));
    addLink(QStringLiteral("signInLink"), QStringLiteral("Already have an account? "), QStringLiteral("Sign in"),
            std::move(onSignIn));
}

bool CreateAccountScreen::validate()
{
    const QString emailError = AuthFieldRules::emailError(m_email->text());
    const QString passwordError = AuthFieldRules::newPasswordError(m_password->text());
    m_email->setErrorText(emailError);
    m_password->setErrorText(passwordError);
    return emailError.isEmpty() && passwordError.isEmpty();
}

ScopedTask<> CreateAccountScreen::submit()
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
        const SignUpOutcome outcome = co_await m_auth.signUpWithEmail(email, password);
        if (outcome == SignUpOutcome::confirmationRequired) {
            setInfoText(QString::fromUtf8(kConfirmationHint));
        }
    } catch (const AuthFailure& failure) {
        logCaught("Creating an account");
        setServerError(failure.message());
    } catch (...) {
        logCaught("Creating an account");
        // Not a failure of the service: nothing to tell beyond leaving the busy state.
    }
    setBusy(false);
}
