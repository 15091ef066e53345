#pragma once

#include "features/auth/presentation/auth_form_page.h"

#include <functional>

class AuthRepository;
class AuthLinkButton;

// "Sign in": e-mail and password. A successful sign-in is seen by the gate on the sign-in state;
// the page itself changes nothing. The flow's notice (after a password reset) shows as the green
// banner until the page's own submit clears it.
class SignInScreen : public AuthFormPage {
    Q_OBJECT
public:
    SignInScreen(AuthRepository& auth, std::function<void()> onCreateAccount, std::function<void()> onForgotPassword,
                 const QString& notice = {}, QWidget* parent = nullptr);

    AppTextField* emailField() const { return m_email; }
    AppTextField* passwordField() const { return m_password; }

protected:
    bool validate() override;
    ScopedTask<> submit() override;

private:
    AuthRepository& m_auth;
    AppTextField* m_email;
    AppTextField* m_password;
};
