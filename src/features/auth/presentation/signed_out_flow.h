#pragma once

#include "platform/ui/route.h"

#include <QPointer>

class AuthFormPage;
class AuthRepository;

// The pages shown while nobody is signed in, one at a time: sign in, create account, the reset
// request and the reset code. The flow switches between them itself (nothing is pushed); each page
// is made afresh, empty, whenever it is shown.
class SignedOutFlow : public Route {
    Q_OBJECT
public:
    enum class Mode { signIn, createAccount, forgotPassword, resetPassword };

    explicit SignedOutFlow(AuthRepository& auth, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    AuthFormPage* currentPage() const { return m_page; }
    QString notice() const { return m_notice; }

    // True while the code page's reset request runs. Completing a reset briefly signs the user in
    // (the new password is set for them) before it signs out again; the gate keeps the flow aside
    // meanwhile so that the reset can end on sign in with its notice.
    bool isCompletingReset() const;

Q_SIGNALS:
    // The code page's reset request has ended, either way.
    void resetSettled();

public:
    static constexpr const char* kPasswordUpdatedNotice = "Password updated. Sign in with your new password.";

private:
    void show(Mode mode);
    void onCodeSent(const QString& email);
    void onResetDone();

    AuthRepository& m_auth;
    Mode m_mode = Mode::signIn;
    QString m_email;
    QString m_notice;
    QPointer<AuthFormPage> m_page;
};
