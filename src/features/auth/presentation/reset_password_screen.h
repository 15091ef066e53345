#pragma once

#include "features/auth/presentation/auth_form_page.h"

#include <functional>

class AuthRepository;

// "Enter your reset code": the e-mailed code and the new password twice. The reset ends signed out;
// the done action returns the flow to sign in with its notice.
class ResetPasswordScreen : public AuthFormPage {
    Q_OBJECT
public:
    ResetPasswordScreen(AuthRepository& auth, const QString& email, std::function<void()> onDone,
                        std::function<void()> onStartOver, QWidget* parent = nullptr);

    AppTextField* codeField() const { return m_code; }
    AppTextField* newPasswordField() const { return m_newPassword; }
    AppTextField* confirmPasswordField() const { return m_confirmPassword; }

protected:
    bool validate() override;
    ScopedTask<> submit() override;

private:
    AuthRepository& m_auth;
    QString m_email;
    std::function<void()> m_onDone;
    AppTextField* m_code;
    AppTextField* m_newPassword;
    AppTextField* m_confirmPassword;
};
