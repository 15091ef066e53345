/*
 * Swaps the signed-out pages in one layout, keeping a single current page. The pages know nothing
 * of each other: they report through the functions passed to them, and these lead back to show(),
 * which retires the old page and builds the next. What must outlive a page, the address and the
 * notice, is kept in m_email and m_notice.
 */
#include "features/auth/presentation/signed_out_flow.h"

#include "features/auth/presentation/auth_form_page.h"
#include "features/auth/presentation/create_account_screen.h"
#include "features/auth/presentation/forgot_password_screen.h"
#include "features/auth/presentation/reset_password_screen.h"
#include "features/auth/presentation/sign_in_screen.h"

#include <QVBoxLayout>

SignedOutFlow::SignedOutFlow(AuthRepository& auth, QWidget* parent)
    : Route(parent)
    , m_auth(auth)
{
    setObjectName(QStringLiteral("signedOutFlow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Needs the layout above, as show() adds the page to it.
    show(Mode::signIn);
}

bool SignedOutFlow::isCompletingReset() const
{
    return m_mode == Mode::resetPassword && m_page && m_page->isBusy();
}

void SignedOutFlow::show(Mode mode)
{
    if (m_page) {
        layout()->removeWidget(m_page);
        Route::retire(m_page);
    }
    m_mode = mode;
    AuthFormPage* page = nullptr;
    switch (mode) {
    case Mode::signIn:
        page = new SignInScreen(
            m_auth, [this] { show(Mode::createAccount); }, [this] { show(Mode::forgotPassword); }, m_notice);
        break;
    case Mode::createAccount:
        page = new CreateAccountScreen(m_auth, [this] { show(Mode::signIn); });
        break;
    case Mode::forgotPassword:
        page = new ForgotPasswordScreen(
            m_auth, [this](const QString& email) { onCodeSent(email); }, [this] { show(Mode::signIn); });
        break;
    case Mode::resetPassword:
        page = new ResetPasswordScreen(
            m_auth, m_email, [this] { onResetDone(); }, [this] { show(Mode::forgotPassword); });
        // A failed reset leaves the page up, so the end of its busy state is what tells listeners
        // that it has settled.
        connect(page, &AuthFormPage::busyChanged, this, [this](bool busy) {
            if (!busy) {
                Q_EMIT resetSettled();
            }
        });
        break;
    }
    m_page = page;
    layout()->addWidget(page);
    page->show();
}

void SignedOutFlow::onCodeSent(const QString& email)
{
    // Set before show(), which hands it to the new page's constructor.
    m_email = email;
    show(Mode::resetPassword);
}

void SignedOutFlow::onResetDone()
{
    // The notice must be in place before show(), because the sign-in page takes it at
    // construction.
    m_notice = QString::fromUtf8(kPasswordUpdatedNotice);
    show(Mode::signIn);
    // Sent last, so a listener already finds the flow on sign in.
    Q_EMIT resetSettled();
}
