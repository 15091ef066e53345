/*
 * Drives an AuthGate through its phases with fake repositories and checks which page each phase
 * shows. The tests publish sign-in states through the auth fake, and the gate reacts by asking the
 * workspace fake for a check, which stays open until the test answers it. That lets a test place a
 * sign-out, a second sign-in or a password reset between a question and its answer. GateFixture
 * holds the window, the gate and the recorded phases, and its helpers bring the gate to a common
 * starting point. Call lists are read by index, so the order in which requests are made matters
 * throughout.
 */
#include "app/navigation/app_shell.h"
#include "app/navigation/desktop_shell.h"
#include "app/navigation/desktop_top_bar.h"
#include "app/ulmora_app.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "features/auth/presentation/auth_gate.h"
#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/auth_link_button.h"
#include "features/auth/presentation/create_workspace_screen.h"
#include "features/auth/presentation/gate_pages.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "features/auth/presentation/signed_out_flow.h"
#include "platform/ui/app_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "support/fake_auth_repositories.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

// Lets the phase be stored as a column of checkOutcome's data table and fetched back by QFETCH.
Q_DECLARE_METATYPE(AuthGate::Phase)

namespace {

// A coroutine that finishes without suspending, so the gate's startup step has nothing to wait for
// and the tests decide when the first sign-in state arrives.
QCoro::Task<void> startedAtOnce()
{
    co_return;
}

// A gate over fake repositories, home of a window.
struct GateFixture {
    // Borrowed pointers: ownership moves into the service factories below, and these stay usable
    // only while the taken repository lives.
    FakeAuthRepository* auth = nullptr;
    FakeWorkspaceRepository* workspaces = nullptr;
    UlmoraApp window;
    // Handed to the window as its home; the fixture does not delete it itself.
    AuthGate* gate = nullptr;
    // Phase changes in the order they were signalled. The initial loading phase is not among them,
    // because it is a starting value and not a change.
    QList<AuthGate::Phase> phases;

    GateFixture()
    {
        auto authRepository = std::make_unique<FakeAuthRepository>();
        auto workspaceRepository = std::make_unique<FakeWorkspaceRepository>();
        auth = authRepository.get();
        workspaces = workspaceRepository.get();
        // A lambda that captured the unique_ptr itself could not be copied, which a copyable
        // wrapper such as std::function requires. Sharing a holder keeps the lambda copyable while
        // the fake still has one owner.
        auto authHolder = std::make_shared<std::unique_ptr<FakeAuthRepository>>(std::move(authRepository));
        auto workspaceHolder =
            std::make_shared<std::unique_ptr<FakeWorkspaceRepository>>(std::move(workspaceRepository));
        AuthGateServices services;
        services.initialize = [] { return startedAtOnce(); };
        // Good for one call: it moves the fake out of the holder, so a second call would return
        // null.
        services.makeAuthRepository = [authHolder]() -> std::unique_ptr<AuthRepository> {
            return std::move(*authHolder);
        };
        services.makeWorkspaceRepository = [workspaceHolder]() -> std::unique_ptr<WorkspaceRepository> {
            return std::move(*workspaceHolder);
        };
        gate = new AuthGate(std::move(services));
        // Connected before the gate becomes the window's home, so changes that follow from being
        // shown are recorded too.
        QObject::connect(gate, &AuthGate::phaseChanged, gate, [this](AuthGate::Phase phase) { phases << phase; });
        window.setHome(gate);
        window.resize(1200, 800);
        window.show();
    }

    ~GateFixture()
    {
        // Let every call still waiting end, so no coroutine is left suspended.
        for (const auto& call : auth->calls) {
            call->answer.cancel();
        }
        for (const auto& call : workspaces->calls) {
            call->answer.cancel();
        }
        // The second pass gives a turn to work that the first one queued. Both run in the
        // destructor body, before the window and the other members are destroyed, so resumed
        // coroutines still find their objects.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The gate after the first sign-in state: signed out, or signed in with its check asked.
    void startSignedOut()
    {
        // Gives the gate's startup a turn in the event loop before a state is published.
        QCoreApplication::processEvents();
        auth->publishSignedOut();
        QTRY_COMPARE(gate->phase(), AuthGate::Phase::signedOut);
    }
    void startSignedIn()
    {
        QCoreApplication::processEvents();
        auth->publishSignedIn();
        // Waits for the request and not for the phase, so that answerCheck(0) has a call to answer
        // as soon as this returns.
        QTRY_COMPARE(workspaces->calls.size(), 1);
    }
    // From the signed-out sign-in page: asks for a reset code (the request answered), then submits
    // the code with a new password. The flow, or none when it did not reach the reset page.
    SignedOutFlow* submitPasswordReset()
    {
        auto* flow = qobject_cast<SignedOutFlow*>(gate->currentPage());
        flow->currentPage()->findChild<QAbstractButton*>(QStringLiteral("forgotPasswordLink"))->click();
        flow->currentPage()->findChild<AppTextField*>(QStringLiteral("emailField"))->setText(QStringLiteral("a@b.cd"));
        flow->currentPage()->submitButton()->click();
        // Index 0 assumes that no auth call was made before this helper. The submitted reset then
        // becomes call 1, which the tests answer themselves.
        auth->calls.at(0)->succeed();
        // QTRY_COMPARE leaves with a plain return, which does not compile in a function that
        // returns a pointer, so the wait is written out and a timeout gives null.
        if (!QTest::qWaitFor([flow] { return flow->mode() == SignedOutFlow::Mode::resetPassword; }))
            return nullptr;
        // One text serves all the fields: as a password it has the six characters the page asks
        // for, and the two password fields match.
        for (const char* name : {"codeField", "newPasswordField", "confirmPasswordField"}) {
            flow->currentPage()->findChild<AppTextField*>(QString::fromLatin1(name))->setText(QStringLiteral("123456"));
        }
        flow->currentPage()->submitButton()->click();
        return flow;
    }
    // An empty workspace means that the user has none. The index counts every workspace request,
    // and a creation lands in the same list as the checks.
    void answerCheck(int index, std::optional<Workspace> workspace)
    {
        FakeCall::Answer answer;
        answer.workspace = std::move(workspace);
        workspaces->calls.at(index)->succeed(answer);
    }
    // Leaves exactly one workspace call behind, so a test can tell from the list size whether the
    // gate has asked again.
    void reachShell()
    {
        startSignedIn();
        answerCheck(0, Workspace{QStringLiteral("ws-1"), QStringLiteral("Velmor Properties")});
        QTRY_COMPARE(gate->phase(), AuthGate::Phase::ready);
    }
    // Null while the gate shows another kind of page, such as the sign-in flow or the loading
    // screen.
    DesktopShell* shell() const
    {
        auto* appShell = qobject_cast<AppShell*>(gate->currentPage());
        return appShell ? appShell->shell() : nullptr;
    }
    // Empty when there is no page or the page has no AuthLayout below it, so a comparison with an
    // expected title fails cleanly.
    QString pageTitle() const
    {
        auto* frame = gate->currentPage() ? gate->currentPage()->findChild<AuthLayout*>() : nullptr;
        return frame ? frame->title() : QString();
    }
};

const Workspace kWorkspace{QStringLiteral("ws-1"), QStringLiteral("Velmor Properties")};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot it is named after. Fixtures are local to a test or a table row, so call indexes start again
// from 0.
class TestAuthGate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingBuildSettingsShowSetupPage()
    {
        // The test build has no back-end settings compiled in.
        UlmoraApp window;
        // Built without injected services, unlike the fixture's gate, so startup depends on the
        // gate's own defaults.
        auto* gate = new AuthGate;
        window.setHome(gate);
        window.show();
        QTRY_COMPARE(gate->phase(), AuthGate::Phase::configError);
        auto* frame = gate->currentPage()->findChild<AuthLayout*>();
        QVERIFY(frame);
        QCOMPARE(frame->title(), QStringLiteral("Setup required"));
        QCOMPARE(frame->subtitle(), QStringLiteral("Ulmora could not start."));
        auto* message = gate->currentPage()->findChild<QLabel*>(QStringLiteral("configErrorMessage"));
        // Only the opening of the message is fixed here; text after it may change without breaking
        // the test.
        QVERIFY(
            message->text().startsWith(QStringLiteral("Supabase is not configured: SUPABASE_URL and/or "
                                                      "SUPABASE_PUBLISHABLE_KEY were not supplied at build time.")));
        // Settings missing at build time cannot be supplied by trying again, so the page offers no
        // button.
        QVERIFY(gate->currentPage()->findChildren<QAbstractButton*>().isEmpty());
    }

    void signedOutAtStartShowsSignIn()
    {
        GateFixture f;
        QCOMPARE(f.gate->phase(), AuthGate::Phase::loading);
        QVERIFY(qobject_cast<AuthLoadingScreen*>(f.gate->currentPage()));
        f.startSignedOut();
        auto* flow = qobject_cast<SignedOutFlow*>(f.gate->currentPage());
        QVERIFY(flow);
        QVERIFY(qobject_cast<SignInScreen*>(flow->currentPage()));
        QCOMPARE(f.pageTitle(), QStringLiteral("Sign in"));
        // Without a signed-in user there is nobody to look up a workspace for.
        QVERIFY(f.workspaces->calls.isEmpty());
    }

    void signedInAtStartGoesStraightToTheCheck()
    {
        GateFixture f;
        f.startSignedIn();
        // Comparing the whole list, not just the current phase, shows that the sign-in page did
        // not appear on the way.
        QCOMPARE(f.phases, QList<AuthGate::Phase>{AuthGate::Phase::checkingWorkspace});
        QVERIFY(qobject_cast<AuthLoadingScreen*>(f.gate->currentPage()));
    }

    void checkOutcome_data()
    {
        QTest::addColumn<int>("outcome"); // 0 none, 1 a workspace, 2 an error
        QTest::addColumn<AuthGate::Phase>("phase");
        QTest::newRow("no workspace") << 0 << AuthGate::Phase::needsWorkspace;
        QTest::newRow("a workspace") << 1 << AuthGate::Phase::ready;
        QTest::newRow("an error") << 2 << AuthGate::Phase::workspaceCheckError;
    }
    void checkOutcome()
    {
        QFETCH(int, outcome);
        QFETCH(AuthGate::Phase, phase);
        GateFixture f;
        f.startSignedIn();
        if (outcome == 2) {
            f.workspaces->calls.at(0)->fail(std::make_exception_ptr(std::runtime_error("connection refused")));
        } else {
            // Outcome 1 answers with a workspace and leads to the shell; outcome 0 answers with an
            // empty optional, which is a successful check and leads to the creation page, not to
            // the error page.
            f.answerCheck(0, outcome == 1 ? std::optional<Workspace>(kWorkspace) : std::nullopt);
        }
        QTRY_COMPARE(f.gate->phase(), phase);
        switch (phase) {
        case AuthGate::Phase::needsWorkspace:
            QVERIFY(qobject_cast<CreateWorkspaceScreen*>(f.gate->currentPage()));
            break;
        case AuthGate::Phase::ready:
            QVERIFY(f.shell());
            QCOMPARE(f.shell()->selected(), AppDestinationId::dashboard);
            break;
        default:
            QCOMPARE(f.pageTitle(), QStringLiteral("Something went wrong"));
            // The error itself is not shown.
            for (QLabel* label : f.gate->currentPage()->findChildren<QLabel*>()) {
                // The failure was raised as "connection refused", so this word in a label would
                // mean that the raw error reached the user.
                QVERIFY(!label->text().contains(QStringLiteral("refused")));
            }
            break;
        }
    }

    void retryAfterAFailedCheckReachesTheShell()
    {
        GateFixture f;
        f.startSignedIn();
        f.workspaces->calls.at(0)->fail(std::make_exception_ptr(std::runtime_error("offline")));
        QTRY_COMPARE(f.gate->phase(), AuthGate::Phase::workspaceCheckError);
        auto* page = qobject_cast<WorkspaceCheckErrorScreen*>(f.gate->currentPage());
        QVERIFY(page);
        page->retryButton()->click();
        // Compared without waiting: the click itself must change the phase and send the request.
        // The failed call stays in the list, so the retry is call 1.
        QCOMPARE(f.gate->phase(), AuthGate::Phase::checkingWorkspace);
        QVERIFY(qobject_cast<AuthLoadingScreen*>(f.gate->currentPage()));
        QCOMPARE(f.workspaces->calls.size(), 2);
        f.answerCheck(1, kWorkspace);
        QTRY_COMPARE(f.gate->phase(), AuthGate::Phase::ready);
    }

    void signOutOnTheErrorPage()
    {
        GateFixture f;
        f.startSignedIn();
        f.workspaces->calls.at(0)->fail(std::make_exception_ptr(std::runtime_error("offline")));
        QTRY_COMPARE(f.gate->phase(), AuthGate::Phase::workspaceCheckError);
        qobject_cast<WorkspaceCheckErrorScreen*>(f.gate->currentPage())->signOutButton()->click();
        QCOMPARE(f.auth->signOutCalls, 1);
        // The test publishes no signed-out state here, so the change has to follow from the click.
        QTRY_COMPARE(f.gate->phase(), AuthGate::Phase::signedOut);
    }

    void createdWorkspaceOpensTheShellWithoutAnotherCheck()
    {
        GateFixture f;
        f.startSignedIn();
        f.answerCheck(0, std::nullopt);
        QTRY_COMPARE(f.gate->phase(), AuthGate::Phase::needsWorkspace);
        auto* page = qobject_cast<CreateWorkspaceScreen*>(f.gate->currentPage());
        page->nameField()->setText(QStringLiteral("Velmor Properties"));
        page->submitButton()->click();
        // The creation request joins the list after the check, which makes it call 1.
        QCOMPARE(f.workspaces->calls.size(), 2);
        f.workspaces->calls.at(1)->succeed({nullptr, SignUpOutcome::signedIn, kWorkspace});
        QTRY_COMPARE(f.gate->phase(), AuthGate::Phase::ready);
        // Still two calls: the gate takes the workspace from the creation's answer and does not
        // ask for it again.
        QCOMPARE(f.workspaces->calls.size(), 2);
        QCOMPARE(f.shell()->selected(), AppDestinationId::dashboard);
    }

    void repeatedSignedInKeepsTheShell()
    {
        GateFixture f;
        f.reachShell();
        DesktopShell* shell = f.shell();
        // Moves away from the dashboard, the page a new shell opens on, so a rebuilt shell would
        // be noticed by its selection as well as by its address.
        shell->select(AppDestinationId::rent);
        Page* rentPage = shell->currentPage();
        f.auth->publishSignedIn(QStringLiteral("user-1"), AuthChangeEvent::tokenRefreshed);
        f.auth->publishSignedIn(QStringLiteral("user-1"), AuthChangeEvent::userUpdated);
        // The stream tells the gate at once; a new check would have been asked for by now.
        QCOMPARE(f.gate->phase(), AuthGate::Phase::ready);
        QCOMPARE(f.shell(), shell);
        QCOMPARE(shell->selected(), AppDestinationId::rent);
        QCOMPARE(shell->currentPage(), rentPage);
        QCOMPARE(f.workspaces->calls.size(), 1);
    }

    void checkAnsweringAfterASignOutIsDropped()
    {
        // A completed password reset reports signed in, then signed out, while the check runs.
        GateFixture f;
        f.startSignedIn();
        f.auth->publishSignedOut();
        QTRY_COMPARE(f.gate->phase(), AuthGate::Phase::signedOut);
        f.answerCheck(0, kWorkspace);
        // Waits until the late answer has really been handed over; otherwise the checks below
        // could pass simply because nothing had happened yet.
        QTRY_VERIFY(f.workspaces->calls.at(0)->delivered);
        QCOMPARE(f.gate->phase(), AuthGate::Phase::signedOut);
        QVERIFY(qobject_cast<SignedOutFlow*>(f.gate->currentPage()));
        // The phase list also rules out a shell that was opened briefly and then closed.
        QVERIFY(!f.phases.contains(AuthGate::Phase::ready));
    }

    void staleCheckDoesNotAnswerForTheNextSignIn()
    {
        GateFixture f;
        f.startSignedIn();
        f.auth->publishSignedOut();
        // Published straight after the sign-out, with no event processing between, so the first
        // check is still open when the second user arrives.
        f.auth->publishSignedIn(QStringLiteral("user-2"));
        QTRY_COMPARE(f.workspaces->calls.size(), 2);
        f.answerCheck(0, std::nullopt); // the first user's answer
        QTRY_VERIFY(f.workspaces->calls.at(0)->delivered);
        QCOMPARE(f.gate->phase(), AuthGate::Phase::checkingWorkspace);
        f.answerCheck(1, kWorkspace);
        QTRY_COMPARE(f.gate->phase(), AuthGate::Phase::ready);
        // The first answer said "no workspace"; had it been applied to the second user, this phase
        // would have been recorded.
        QVERIFY(!f.phases.contains(AuthGate::Phase::needsWorkspace));
    }

    void signOutClosesPushedPagesAndDialogs()
    {
        GateFixture f;
        f.reachShell();
        Navigator* navigator = f.window.navigator();
        Completer<bool> pageResult = navigator->push<bool>(std::make_unique<Page>());
        auto dialog = std::make_unique<AppDialog>(QStringLiteral("Edit unit"));
        // A QPointer turns null when its object is deleted, so the check after the sign-out can
        // accept a dialog that was either destroyed or just hidden.
        QPointer<AppDialog> openDialog = dialog.get();
        Completer<bool> dialogResult = navigator->showDialog<bool>(std::move(dialog));
        // The home, the pushed page and the dialog.
        QCOMPARE(navigator->routeCount(), 3);
        QPointer<DesktopShell> shell = f.shell();

        f.auth->publishSignedOut();
        // Checked without waiting: the routes above the home are closed while the signed-out state
        // is being published. Their results finish too, so code awaiting them is not left hanging.
        QCOMPARE(navigator->routeCount(), 1);
        QVERIFY(pageResult.isFinished());
        QVERIFY(dialogResult.isFinished());
        QVERIFY(!openDialog || !openDialog->isShown());
        QCOMPARE(f.gate->phase(), AuthGate::Phase::signedOut);
        QVERIFY(!shell || !shell->isShown());
        QCOMPARE(f.pageTitle(), QStringLiteral("Sign in"));
    }

    void streamErrorShowsSignInButKeepsPushedPages()
    {
        GateFixture f;
        f.reachShell();
        Navigator* navigator = f.window.navigator();
        Completer<bool> pageResult = navigator->push<bool>(std::make_unique<Page>());
        f.auth->publishStreamError();
        QTRY_COMPARE(f.gate->phase(), AuthGate::Phase::signedOut);
        // The home and the pushed page. Unlike a real sign-out, a stream error changes only what
        // the home shows.
        QCOMPARE(navigator->routeCount(), 2);
        QVERIFY(!pageResult.isFinished());
        // Taken as signed out: the next signed-in state starts a check again.
        f.auth->publishSignedIn();
        QTRY_COMPARE(f.workspaces->calls.size(), 2);
        QCOMPARE(f.gate->phase(), AuthGate::Phase::checkingWorkspace);
    }

    void completedResetEndsOnSignInWithItsNotice()
    {
        GateFixture f;
        f.startSignedOut();
        SignedOutFlow* flow = f.submitPasswordReset();
        QVERIFY(flow);
        QVERIFY(flow->isCompletingReset());
        // The service: the new password is set for a transiently signed-in user, then the reset signs out.
        f.auth->publishSignedIn();
        QTRY_COMPARE(f.workspaces->calls.size(), 1);
        QCOMPARE(f.gate->phase(), AuthGate::Phase::checkingWorkspace);
        // The check may answer before the reset's sign-out: it is held, not shown.
        f.answerCheck(0, kWorkspace);
        QTRY_VERIFY(f.workspaces->calls.at(0)->delivered);
        QCOMPARE(f.gate->phase(), AuthGate::Phase::checkingWorkspace);
        f.auth->publishSignedOut();
        QTRY_COMPARE(f.gate->phase(), AuthGate::Phase::signedOut);
        // Call 0 was the request for the code; call 1 is the submitted reset, which is still open
        // at this point.
        f.auth->calls.at(1)->succeed();
        QTRY_COMPARE(flow->mode(), SignedOutFlow::Mode::signIn);
        // The same object as before the check, not a new flow: it has to survive the checking
        // phase, because it is the one waiting for the reset to end and showing the notice.
        QCOMPARE(f.gate->currentPage(), flow);
        QVERIFY(flow->isVisible());
        AuthBanner* banner = flow->currentPage()->frame()->banner();
        QVERIFY(qobject_cast<AuthInfoBanner*>(banner));
        QCOMPARE(banner->message(), QString::fromUtf8(SignedOutFlow::kPasswordUpdatedNotice));
        // What the settled reset queued for the gate has run.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(f.gate->phase(), AuthGate::Phase::signedOut);
        QVERIFY(!f.phases.contains(AuthGate::Phase::ready));
    }

    void heldCheckAppliesWhenTheResetEndsSignedIn()
    {
        // The reset's own sign-out failed: the user stays signed in and the held answer applies.
        GateFixture f;
        f.startSignedOut();
        SignedOutFlow* flow = f.submitPasswordReset();
        QVERIFY(flow);
        f.auth->publishSignedIn();
        QTRY_COMPARE(f.workspaces->calls.size(), 1);
        f.answerCheck(0, kWorkspace);
        QTRY_VERIFY(f.workspaces->calls.at(0)->delivered);
        QCOMPARE(f.gate->phase(), AuthGate::Phase::checkingWorkspace);
        f.auth->calls.at(1)->fail(std::make_exception_ptr(std::runtime_error("sign-out failed")));
        // The workspace was answered once, before the failure, so reaching the shell shows that
        // the held answer was kept and applied.
        QTRY_COMPARE(f.gate->phase(), AuthGate::Phase::ready);
    }

    void signedOutFlowStartsAfreshAtSignIn()
    {
        GateFixture f;
        f.startSignedOut();
        auto* flow = qobject_cast<SignedOutFlow*>(f.gate->currentPage());
        flow->currentPage()->findChild<QAbstractButton*>(QStringLiteral("createAccountLink"))->click();
        QCOMPARE(flow->mode(), SignedOutFlow::Mode::createAccount);
        f.auth->publishSignedIn();
        QTRY_COMPARE(f.gate->phase(), AuthGate::Phase::checkingWorkspace);
        f.auth->publishSignedOut();
        QTRY_COMPARE(f.gate->phase(), AuthGate::Phase::signedOut);
        // The mode is what tells the flows apart: a new object may sit at the address of a deleted
        // one, so comparing pointers would prove nothing.
        auto* fresh = qobject_cast<SignedOutFlow*>(f.gate->currentPage());
        QVERIFY(fresh);
        QCOMPARE(fresh->mode(), SignedOutFlow::Mode::signIn);
    }
};

QTEST_MAIN(TestAuthGate)
#include "test_auth_gate.moc"
