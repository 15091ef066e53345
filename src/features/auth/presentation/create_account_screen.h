#pragma once

#include "features/auth/presentation/auth_form_page.h"

#include <functional>

class AuthRepository;

// "Create your account": e-mail and password. When the address must be confirmed first the page
// stays with the green hint; a sign-up that signs in at once is seen by the gate.
class CreateAccountScreen : public AuthFormPage {
    Q_OBJECT
public:
    CreateAccountScreen(AuthRepository& auth, std::function<void()> onSignIn, QWidget* parent = nullptr);

    AppTextField* emailField() const { return m_email; }
    AppTextField* passwordField() const { return m_password; }

    static constexpr const char* kConfirmationHint = "Check your email to confirm your account, then sign in.";

protected:
    bool validate() override;
    ScopedTask<> submit() override;

private:
    AuthRepository& m_auth;
    AppTextField* m_email;
    AppTextField* m_password;
};
