/*
 * Takes one new account through sign-up, refused sign-in, e-mail confirmation, workspace creation,
 * sign-out, password reset and a last sign-in, driving the real widgets in a window and reading
 * back phases, banners and pages. The test slots share one window, one gate and one account, and
 * Qt Test runs them in declaration order, so each starts from the page and back-end state the one
 * before it left. Input goes in through the page's fields and buttons; the outcome is then polled
 * for, because the back end answers while the event loop runs.
 */
#include "app/navigation/app_shell.h"
#include "app/navigation/desktop_shell.h"
#include "app/navigation/desktop_sidebar.h"
#include "app/navigation/member_badge.h"
#include "app/ulmora_app.h"
#include "core/widgets/app_button.h"
#include "core/widgets/elided_label.h"
#include "features/auth/presentation/auth_gate.h"
#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/create_account_screen.h"
#include "features/auth/presentation/create_workspace_screen.h"
#include "features/auth/presentation/reset_password_screen.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "features/auth/presentation/signed_out_flow.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "platform/supabase/supabase_client.h"
#include "platform/ui/app_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_scope.h"
#include "production/supabase/repositories/supabase_auth_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"
#include "support/local_backend.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

// The gate and the signed-out pages against the local back end that asks for e-mail confirmation.
// The program's one shared client starts without a kept session.
namespace {

constexpr int kTimeout = 20000;

QCoro::Task<void> startLocalClient()
{
    co_await SupabaseInitializer::ensureInitialized(LiveClient::options());
}

// Only the start of the client is replaced, so that it gets the local back end's options; the
// repositories still come from the standard services.
AuthGateServices localServices()
{
    AuthGateServices services = AuthGateServices::standard();
    services.initialize = [] { return startLocalClient(); };
    return services;
}

} // namespace

// A slot picked out by name on the command line lacks what earlier slots set up: the sign-out
// slot, for example, needs the shell that the workspace slot opened, and the last slot needs the
// password that the reset stored.
class TestSignInFlowsLive : public QObject {
    Q_OBJECT

    UlmoraApp* m_window = nullptr;
    AuthGate* m_gate = nullptr;
    // Every phase the gate reports, in order. A slot that checks the path and not just the end
    // clears it first.
    QList<AuthGate::Phase> m_phases;
    QString m_email;
    QString m_password = QStringLiteral("first-pass-1");
    QElapsedTimer m_sinceSignUpMail; // the back end sends one e-mail per address per window

    // Null while the gate shows something other than the signed-out pages, such as the workspace
    // page or the shell.
    SignedOutFlow* flow() const { return qobject_cast<SignedOutFlow*>(m_gate->currentPage()); }
    AuthFormPage* page() const { return flow() ? flow()->currentPage() : nullptr; }
    // This and clickLink use page() without a null check, so call them only while a signed-out
    // page is showing. The name is the widget's object name.
    AppTextField* field(const char* name) const { return page()->findChild<AppTextField*>(QString::fromLatin1(name)); }
    void clickLink(const char* name) { page()->findChild<QAbstractButton*>(QString::fromLatin1(name))->click(); }
    // Takes the form as an argument, so a slot can go on reading a page it already holds. Gives
    // the colour and text as one string, empty for no form or no banner.
    QString banner(AuthFormPage* form) const
    {
        AuthBanner* b = form ? form->frame()->banner() : nullptr;
        if (!b) {
            return {};
        }
        return (qobject_cast<AuthErrorBanner*>(b) ? QStringLiteral("red: ") : QStringLiteral("green: ")) + b->message();
    }
    // Only fills in the form and presses the button; the caller waits for the outcome it expects.
    void signIn(const QString& email, const QString& password)
    {
        QVERIFY(qobject_cast<SignInScreen*>(page()));
        field("emailField")->setText(email);
        field("passwordField")->setText(password);
        page()->submitButton()->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_window = new UlmoraApp;
        m_gate = new AuthGate(localServices());
        // Connected before the gate goes into the window, so that the first phase change after
        // that is logged too.
        connect(m_gate, &AuthGate::phaseChanged, this, [this](AuthGate::Phase phase) { m_phases << phase; });
        m_window->setHome(m_gate);
        m_window->resize(1200, 800);
        m_window->show();
        m_email = LiveClient::uniqueEmail(QStringLiteral("gate"));
    }
    void cleanupTestCase() { delete m_window; }

    void startsOnSignInWithoutAKeptSession()
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_gate->phase(), AuthGate::Phase::signedOut, kTimeout);
        // Exactly one entry: without a kept session the gate must not pass through
        // checkingWorkspace on its way here.
        QCOMPARE(m_phases, QList<AuthGate::Phase>{AuthGate::Phase::signedOut});
        QVERIFY(qobject_cast<SignInScreen*>(page()));
    }

    void createAccountNeedsConfirmation()
    {
        clickLink("createAccountLink");
        QVERIFY(qobject_cast<CreateAccountScreen*>(page()));
        // The blanks around the address must be dropped by the page: later steps look up the mail
        // and sign in with the bare m_email.
        field("emailField")->setText(QStringLiteral("  ") + m_email + QStringLiteral(" "));
        field("passwordField")->setText(m_password);
        m_sinceSignUpMail.start();
        page()->submitButton()->click();
        // Checked straight after the click, with no event loop in between: if the page were not
        // busy yet, the wait below would pass at once, before any answer.
        QVERIFY(page()->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!page()->isBusy(), kTimeout);
        QCOMPARE(banner(page()), QStringLiteral("green: ") + QString::fromUtf8(CreateAccountScreen::kConfirmationHint));
        QCOMPARE(m_gate->phase(), AuthGate::Phase::signedOut);
    }

    void serverErrorsShowInTheRedBanner()
    {
        clickLink("signInLink");
        // The account exists but its link is not opened until the next slot, so this slot has to
        // run before that one.
        signIn(m_email, m_password);
        QTRY_COMPARE_WITH_TIMEOUT(banner(page()), QStringLiteral("red: Please confirm your email before signing in."),
                                  kTimeout);
        QVERIFY(!page()->isBusy());

        // A confirmed account with a wrong password.
        const QString known = LiveSignIn::newUser(QStringLiteral("gate-known"));
        signIn(known, QStringLiteral("not-the-password"));
        // The text differs from the banner of the first attempt, so a banner left over from it
        // cannot satisfy this wait.
        QTRY_COMPARE_WITH_TIMEOUT(banner(page()), QStringLiteral("red: Incorrect email or password."), kTimeout);
    }

    void confirmedAccountSignsInAndCreatesItsWorkspace()
    {
        const QString link = LiveClient::latestConfirmationLink(m_email);
        QVERIFY(!link.isEmpty());
        // Opening the mailed link is what confirms the account.
        QCOMPARE(LiveClient::httpGet(link), 200);
        m_phases.clear();
        signIn(m_email, m_password);
        QTRY_COMPARE_WITH_TIMEOUT(m_gate->phase(), AuthGate::Phase::needsWorkspace, kTimeout);
        QCOMPARE(m_phases,
                 (QList<AuthGate::Phase>{AuthGate::Phase::checkingWorkspace, AuthGate::Phase::needsWorkspace}));
        auto* create = qobject_cast<CreateWorkspaceScreen*>(m_gate->currentPage());
        QVERIFY(create);
        create->nameField()->setText(QStringLiteral("  Velmor Properties  "));
        create->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_gate->phase(), AuthGate::Phase::ready, kTimeout);
        DesktopShell* shell = qobject_cast<AppShell*>(m_gate->currentPage())->shell();
        QCOMPARE(shell->selected(), AppDestinationId::dashboard);
        // The member row: the e-mail's local part as the name (no profile name yet), the owner role.
        const QString localPart = m_email.section(QLatin1Char('@'), 0, 0);
        // The role is waited for because the member row fills in after the shell opens; name and
        // initials are then read without another wait.
        QTRY_COMPARE_WITH_TIMEOUT(shell->sidebar()->memberRole()->text(), QStringLiteral("Owner"), kTimeout);
        QCOMPARE(shell->sidebar()->memberName()->text(), localPart);
        // For a local part of "abc" the badge shows "A".
        QCOMPARE(shell->sidebar()->memberBadge()->initials(), localPart.left(1).toUpper());
    }

    void signOutWithAPushedPageAndADialogReturnsToSignIn()
    {
        Navigator* navigator = m_window->navigator();
        Completer<bool> pageResult = navigator->push<bool>(std::make_unique<Page>());
        Completer<bool> dialogResult = navigator->showDialog<bool>(std::make_unique<AppDialog>(QStringLiteral("Edit")));
        // The home page, the pushed page and the dialog.
        QCOMPARE(navigator->routeCount(), 3);
        // Signed out elsewhere (as the settings page does): the gate hears it on the sign-in state.
        SupabaseAuthRepository auth(SupabaseInitializer::client());
        // Runs on the shared client that the gate also listens to, not through the gate itself.
        awaitTask(auth.signOut());
        QTRY_COMPARE_WITH_TIMEOUT(m_gate->phase(), AuthGate::Phase::signedOut, kTimeout);
        QCOMPARE(navigator->routeCount(), 1);
        // Both results must finish when their routes are removed, or code awaiting them would wait
        // forever.
        QVERIFY(pageResult.isFinished());
        QVERIFY(dialogResult.isFinished());
        QVERIFY(qobject_cast<SignInScreen*>(page()));
    }

    void passwordResetWithTheMailedCodeEndsOnSignIn()
    {
        // On a quick machine the sign-up's e-mail can still hold the address's sending window.
        const qint64 window = LocalBackend::value(QStringLiteral("EMAIL_RATE_LIMIT_SECONDS")).toInt() * 1000 + 200;
        // Waits only for what is left of the window. With a limit of 1 second, window is 1200 ms:
        // 900 ms after the sign-up it waits 300 ms, and after 5000 ms the difference is negative
        // and becomes 0.
        QTest::qWait(int(qMax<qint64>(0, window - m_sinceSignUpMail.elapsed())));
        clickLink("forgotPasswordLink");
        field("emailField")->setText(m_email);
        page()->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(flow()->mode(), SignedOutFlow::Mode::resetPassword, kTimeout);

        // A wrong code first.
        auto* reset = qobject_cast<ResetPasswordScreen*>(page());
        const QString newPassword = QStringLiteral("second-pass-2");
        reset->codeField()->setText(QStringLiteral("000000"));
        reset->newPasswordField()->setText(newPassword);
        reset->confirmPasswordField()->setText(newPassword);
        reset->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            banner(reset), QStringLiteral("red: That code is invalid or has expired. Request a new one and try again."),
            kTimeout);

        const QString code = LiveClient::latestRecoveryCode(m_email);
        QVERIFY(!code.isEmpty());
        // Cleared after the refused code, so the checks below cover only the phases that the
        // accepted code sets off.
        m_phases.clear();
        // Both password fields still hold the new password from the first try, so only the code
        // changes.
        reset->codeField()->setText(code);
        reset->submitButton()->click();
        // The phase alone would not do, as it was signedOut before the click as well; the change
        // of mode shows that the reset went through. flow() is tested on each poll because the
        // gate may show another page in between.
        QTRY_VERIFY_WITH_TIMEOUT(flow() && flow()->mode() == SignedOutFlow::Mode::signIn &&
                                     m_gate->phase() == AuthGate::Phase::signedOut,
                                 kTimeout);
        // A stale workspace check answers too: it must not open anything.
        QTRY_COMPARE_WITH_TIMEOUT(TaskScope::liveTaskCount(), 0, kTimeout);
        QCOMPARE(m_gate->phase(), AuthGate::Phase::signedOut);
        // The log is checked as well as the final phase, since a page that opened briefly and
        // closed again would show only here.
        QVERIFY(!m_phases.contains(AuthGate::Phase::ready));
        QVERIFY(!m_phases.contains(AuthGate::Phase::needsWorkspace));
        QVERIFY(qobject_cast<SignInScreen*>(page()));
        QCOMPARE(banner(page()), QStringLiteral("green: ") + QString::fromUtf8(SignedOutFlow::kPasswordUpdatedNotice));
        // Kept for the next slot, which signs in with it.
        m_password = newPassword;
    }

    void newPasswordOpensTheShellDirectly()
    {
        signIn(m_email, m_password);
        // The workspace made earlier still belongs to the account, so the gate goes to the shell
        // and not to the workspace page.
        QTRY_COMPARE_WITH_TIMEOUT(m_gate->phase(), AuthGate::Phase::ready, kTimeout);
        DesktopShell* shell = qobject_cast<AppShell*>(m_gate->currentPage())->shell();
        QTRY_COMPARE_WITH_TIMEOUT(shell->sidebar()->memberRole()->text(), QStringLiteral("Owner"), kTimeout);
        // The shell opens on the dashboard; its load ends before the test does.
        auto* dashboard = qobject_cast<DashboardScreen*>(shell->currentPage());
        QVERIFY(dashboard);
        QTRY_COMPARE_WITH_TIMEOUT(dashboard->status(), DashboardScreen::LoadStatus::loaded, kTimeout);
    }
};

QTEST_MAIN(TestSignInFlowsLive)
#include "live_test_sign_in_flows.moc"
