#pragma once

#include "features/auth/presentation/auth_form_page.h"

#include <functional>

class AuthRepository;

// "Reset your password": asks the service to e-mail a recovery code, then hands the address to the
// code page.
class ForgotPasswordScreen : public AuthFormPage {
    Q_OBJECT
public:
    ForgotPasswordScreen(AuthRepository& auth, std::function<void(const QString&)> onCodeSent,
                         std::function<void()> onBack, QWidget* parent = nullptr);

    AppTextField* emailField() const { return m_email; }

protected:
    bool validate() override;
    ScopedTask<> submit() override;

private:
    AuthRepository& m_auth;
    std::function<void(const QString&)> m_onCodeSent;
    AppTextField* m_email;
};
