/*
 * Exercises the signed-out form pages, the flow that switches between them and the workspace
 * creation page, without an AuthGate around them. A test fills the fields and clicks submit, then
 * reads field errors at once, since validation happens within the click. Input that passes becomes
 * a recorded call on a fake repository, whose arguments show what was trimmed and what was sent as
 * typed. The test then answers or cancels that call and waits for the page to settle. Repositories
 * are declared before the pages that refer to them, so they are destroyed after them.
 */
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/auth_link_button.h"
#include "features/auth/presentation/create_account_screen.h"
#include "features/auth/presentation/create_workspace_screen.h"
#include "features/auth/presentation/forgot_password_screen.h"
#include "features/auth/presentation/reset_password_screen.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "features/auth/presentation/signed_out_flow.h"
#include "support/fake_auth_repositories.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// The same sentence covers an empty address, one that is too short and one without an at sign.
const QString kEmailError = QStringLiteral("Enter a valid email address");

// Tells the banners apart by class. Whatever is not an error banner counts as "info", so a new
// kind of banner would need its own case here.
QString bannerKind(AuthFormPage* page)
{
    AuthBanner* banner = page->frame()->banner();
    if (!banner) {
        return QStringLiteral("none");
    }
    return qobject_cast<AuthErrorBanner*>(banner) ? QStringLiteral("error") : QStringLiteral("info");
}

// Empty text may also mean that there is no banner, so tests for a missing banner use bannerKind.
QString bannerText(AuthFormPage* page)
{
    AuthBanner* banner = page->frame()->banner();
    return banner ? banner->message() : QString();
}

// Searches the whole tree below the page by object name. The result is null when no text field has
// that name, so renaming a field in a page also means changing the tests.
AppTextField* field(QWidget* page, const char* name)
{
    return page->findChild<AppTextField*>(QString::fromLatin1(name));
}

// Looks for any button class, so link buttons and ordinary buttons are both found by their object
// name.
QAbstractButton* link(QWidget* page, const char* name)
{
    return page->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// Lets every fake call still waiting end.
void finishAll(FakeAuthRepository& auth)
{
    for (const auto& call : auth.calls) {
        call->answer.cancel();
    }
    // Lets the cancelled requests wind up while the caller's page and repository still exist.
    QCoreApplication::processEvents();
}

} // namespace

// The pages are not shown in a window, so the tests ask for states that do not depend on one, such
// as isHidden and isEnabled. Each table row builds a new page and a new fake, so no call or error
// carries over to the next.
class TestSignedOutPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signInValidation_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<QString>("sentEmail"); // empty: nothing sent
        QTest::newRow("both empty") << ""
                                    << "" << kEmailError << "Enter your password"
                                    << "";
        // Seven characters as typed but three once trimmed, which shows that the length is
        // measured after trimming. With "a@bc" below, the limit lies between three and four.
        QTest::newRow("three characters with spaces") << "  a@b  "
                                                      << "secret" << kEmailError << ""
                                                      << "";
        // Long enough at 17 characters, so the missing at sign alone must cause the error.
        QTest::newRow("no at sign") << "asha.example.test"
                                    << "secret" << kEmailError << ""
                                    << "";
        QTest::newRow("four characters, trimmed") << "  a@bc "
                                                  << "secret"
                                                  << ""
                                                  << ""
                                                  << "a@bc";
        // Signing in asks only for a password that is not empty. The minimum of six belongs to
        // choosing a new password, so an existing shorter one is not blocked here.
        QTest::newRow("five-character password is enough") << "asha@example.test"
                                                           << "12345"
                                                           << ""
                                                           << ""
                                                           << "asha@example.test";
        // Passwords are not trimmed: three spaces count as filled in and are sent as three spaces.
        QTest::newRow("spaces are a password") << "asha@example.test"
                                               << "   "
                                               << ""
                                               << ""
                                               << "asha@example.test";
    }
    void signInValidation()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        QFETCH(QString, sentEmail);
        FakeAuthRepository auth;
        SignInScreen page(auth, {}, {});
        page.emailField()->setText(email);
        page.passwordField()->setText(password);
        page.submitButton()->click();
        // Both fields are compared in every row, so an error that appears on the wrong field is
        // caught as well.
        QCOMPARE(page.emailField()->errorText(), emailError);
        QCOMPARE(page.passwordField()->errorText(), passwordError);
        if (sentEmail.isEmpty()) {
            QVERIFY(auth.calls.isEmpty());
            // Rejected input must leave the form usable, since no answer will arrive to end a busy
            // state.
            QVERIFY(!page.isBusy());
        } else {
            QCOMPARE(auth.calls.size(), 1);
            // The address is compared in its trimmed form and the password exactly as typed: "
            // a@bc " with "secret" is sent as "a@bc" and "secret".
            QCOMPARE(auth.calls.at(0)->arguments, (QStringList{sentEmail, password}));
        }
        finishAll(auth);
    }

    void createAccountValidation_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("empty") << ""
                               << "" << kEmailError << "Enter a password";
        // This row and the next fix the limit from both sides: five characters are refused and six
        // are sent.
        QTest::newRow("five characters") << "asha@example.test"
                                         << "12345"
                                         << ""
                                         << "Use at least 6 characters";
        QTest::newRow("six characters") << "asha@example.test"
                                        << "123456"
                                        << ""
                                        << "";
        // The length error, and not "Enter a password", shows that the spaces are counted: five
        // are too few, but they are not nothing.
        QTest::newRow("five spaces are not trimmed away") << "a@b.c"
                                                          << "     "
                                                          << ""
                                                          << "Use at least 6 characters";
    }
    void createAccountValidation()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        FakeAuthRepository auth;
        CreateAccountScreen page(auth, {});
        page.emailField()->setText(email);
        page.passwordField()->setText(password);
        page.submitButton()->click();
        QCOMPARE(page.emailField()->errorText(), emailError);
        QCOMPARE(page.passwordField()->errorText(), passwordError);
        // One call when neither error is expected, otherwise none; a single wrong field is enough
        // to hold the request back.
        QCOMPARE(auth.calls.size(), emailError.isEmpty() && passwordError.isEmpty() ? 1 : 0);
        finishAll(auth);
    }

    void resetCodeValidation_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("codeError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<QString>("confirmationError");
        // Checking does not stop at the first problem: each field gets its own message from one
        // submit. The code of three spaces is empty once trimmed.
        QTest::newRow("all wrong at once") << "   "
                                           << "12345"
                                           << "12346"
                                           << "Enter the code we emailed you"
                                           << "Use at least 6 characters"
                                           << "Passwords do not match";
        // Two empty passwords are equal, so only the missing password is reported and not a
        // mismatch as well.
        QTest::newRow("empty password") << "123456"
                                        << ""
                                        << ""
                                        << ""
                                        << "Enter a password"
                                        << "";
        // The passwords are compared as typed; trimming them would hide the difference.
        QTest::newRow("differs by a trailing space") << "123456"
                                                     << "secret1"
                                                     << "secret1 "
                                                     << ""
                                                     << ""
                                                     << "Passwords do not match";
        // Spaces around the code are dropped, as happens easily when it is pasted from an email.
        QTest::newRow("accepted") << " 123456 "
                                  << "secret1"
                                  << "secret1"
                                  << ""
                                  << ""
                                  << "";
    }
    void resetCodeValidation()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, codeError);
        QFETCH(QString, passwordError);
        QFETCH(QString, confirmationError);
        FakeAuthRepository auth;
        ResetPasswordScreen page(auth, QStringLiteral("asha@example.test"), {}, {});
        page.codeField()->setText(code);
        page.newPasswordField()->setText(password);
        page.confirmPasswordField()->setText(confirmation);
        page.submitButton()->click();
        QCOMPARE(page.codeField()->errorText(), codeError);
        QCOMPARE(page.newPasswordField()->errorText(), passwordError);
        QCOMPARE(page.confirmPasswordField()->errorText(), confirmationError);
        // Whether a request is expected follows from the row's error columns, so the table needs
        // no separate column for it.
        const bool sent = codeError.isEmpty() && passwordError.isEmpty() && confirmationError.isEmpty();
        QCOMPARE(auth.calls.size(), sent ? 1 : 0);
        if (sent) {
            // The code comes first, trimmed, then the address given to the constructor, then the
            // password as typed. The confirmation serves the comparison on the page and is not
            // sent.
            QCOMPARE(auth.calls.at(0)->arguments,
                     (QStringList{code.trimmed(), QStringLiteral("asha@example.test"), password}));
        }
        finishAll(auth);
    }

    void resetPageTextsAndSharedHiding()
    {
        FakeAuthRepository auth;
        ResetPasswordScreen page(auth, QStringLiteral("asha@example.test"), {}, {});
        // The sentence is worded so that it does not say whether the account exists.
        QCOMPARE(page.frame()->subtitle(),
                 QStringLiteral("If an account exists for asha@example.test, we've sent a reset code to it. Enter it "
                                "below with your new password."));
        QVERIFY(page.newPasswordField()->isHiddenText());
        QVERIFY(page.confirmPasswordField()->isHiddenText());
        // The confirmation field shows no toggle of its own, because the button of the first
        // password field governs both, as the click below shows.
        QVERIFY(page.confirmPasswordField()->trailingButton()->isHidden());
        page.newPasswordField()->trailingButton()->click();
        QVERIFY(!page.newPasswordField()->isHiddenText());
        QVERIFY(!page.confirmPasswordField()->isHiddenText());
    }

    void busyWhileTheRequestRuns()
    {
        FakeAuthRepository auth;
        SignInScreen page(auth, {}, {});
        page.emailField()->setText(QStringLiteral("asha@example.test"));
        page.passwordField()->setText(QStringLiteral("secret"));
        page.submitButton()->click();
        // Checked right after the click, with no event processing: the page must be busy before a
        // second click could arrive.
        QVERIFY(page.isBusy());
        QVERIFY(page.submitButton()->isBusy());
        QVERIFY(!page.emailField()->isEnabled());
        QVERIFY(!page.passwordField()->isEnabled());
        // The links are blocked too, so the user cannot leave the page while its answer is still
        // to come.
        QVERIFY(!link(&page, "forgotPasswordLink")->isEnabled());
        QVERIFY(!link(&page, "createAccountLink")->isEnabled());
        // A second submit (the button or Enter in the password field) starts nothing.
        page.submitButton()->click();
        // Called directly as well, so that the page's own guard is tested and not just the state
        // of its button.
        page.startSubmit();
        QCOMPARE(auth.calls.size(), 1);
        // The message of an auth failure is meant for the user and appears in the banner word for
        // word. Other exceptions are treated differently, as the next test shows.
        auth.calls.at(0)->failWithAuthFailure(QStringLiteral("Incorrect email or password."));
        QTRY_VERIFY(!page.isBusy());
        QVERIFY(page.emailField()->isEnabled());
        QCOMPARE(bannerKind(&page), QStringLiteral("error"));
        QCOMPARE(bannerText(&page), QStringLiteral("Incorrect email or password."));
    }

    void otherErrorsAreNotShown()
    {
        FakeAuthRepository auth;
        SignInScreen page(auth, {}, {});
        page.emailField()->setText(QStringLiteral("asha@example.test"));
        page.passwordField()->setText(QStringLiteral("secret"));
        page.submitButton()->click();
        // Not an auth failure, so its text is kept from the user. The form still has to leave its
        // busy state, or it could not be submitted again.
        auth.calls.at(0)->fail(std::make_exception_ptr(std::runtime_error("bad JSON")));
        QTRY_VERIFY(!page.isBusy());
        QCOMPARE(bannerKind(&page), QStringLiteral("none"));
    }

    void confirmationHintIsClearedBeforeTheNextRequest()
    {
        FakeAuthRepository auth;
        CreateAccountScreen page(auth, {});
        page.emailField()->setText(QStringLiteral("asha@example.test"));
        page.passwordField()->setText(QStringLiteral("secret1"));
        page.submitButton()->click();
        // Answered without naming an outcome, which the page takes as an account that still has to
        // be confirmed, so it shows the hint.
        auth.calls.at(0)->succeed();
        QTRY_COMPARE(bannerKind(&page), QStringLiteral("info"));
        QCOMPARE(bannerText(&page), QString::fromUtf8(CreateAccountScreen::kConfirmationHint));
        page.submitButton()->click();
        // The second request is still unanswered here, so the hint was removed by the submit and
        // not by the answer.
        QCOMPARE(bannerKind(&page), QStringLiteral("none"));
        auth.calls.at(1)->failWithAuthFailure(
            QStringLiteral("An account with this email already exists. Try signing in instead."));
        QTRY_COMPARE(bannerKind(&page), QStringLiteral("error"));
    }

    void signUpThatSignsInChangesNothingHere()
    {
        FakeAuthRepository auth;
        CreateAccountScreen page(auth, {});
        page.emailField()->setText(QStringLiteral("asha@example.test"));
        page.passwordField()->setText(QStringLiteral("secret1"));
        page.submitButton()->click();
        // The counterpart of the plain answer above: this sign-up has already signed the user in,
        // so a hint about confirming the address would be wrong.
        auth.calls.at(0)->succeed(FakeAnswer{nullptr, SignUpOutcome::signedIn, std::nullopt});
        QTRY_VERIFY(!page.isBusy());
        QCOMPARE(bannerKind(&page), QStringLiteral("none"));
    }

    void resetNoticeOnTheSignInPage()
    {
        FakeAuthRepository auth;
        SignedOutFlow flow(auth);
        link(flow.currentPage(), "forgotPasswordLink")->click();
        QCOMPARE(flow.mode(), SignedOutFlow::Mode::forgotPassword);
        field(flow.currentPage(), "emailField")->setText(QStringLiteral("  asha@example.test "));
        flow.currentPage()->submitButton()->click();
        // The request page trims the address before sending it, like the sign-in page.
        QCOMPARE(auth.calls.at(0)->arguments, QStringList{QStringLiteral("asha@example.test")});
        auth.calls.at(0)->succeed();
        QTRY_COMPARE(flow.mode(), SignedOutFlow::Mode::resetPassword);
        auto* reset = qobject_cast<ResetPasswordScreen*>(flow.currentPage());
        reset->codeField()->setText(QStringLiteral("123456"));
        reset->newPasswordField()->setText(QStringLiteral("secret1"));
        reset->confirmPasswordField()->setText(QStringLiteral("secret1"));
        reset->submitButton()->click();
        // Call 0 asked for the code and call 1 submits it. Its success is what takes the flow back
        // to sign-in and brings up the notice.
        auth.calls.at(1)->succeed();
        QTRY_COMPARE(flow.mode(), SignedOutFlow::Mode::signIn);
        const QString notice = QString::fromUtf8(SignedOutFlow::kPasswordUpdatedNotice);
        QCOMPARE(bannerKind(flow.currentPage()), QStringLiteral("info"));
        QCOMPARE(bannerText(flow.currentPage()), notice);

        // Going to create account and back shows the notice again.
        link(flow.currentPage(), "createAccountLink")->click();
        // The notice outlives the page that showed it, so the flow must keep it and give it to the
        // sign-in page it opens next.
        link(flow.currentPage(), "signInLink")->click();
        QCOMPARE(bannerText(flow.currentPage()), notice);

        // An empty password: the notice goes before the fields are checked.
        field(flow.currentPage(), "emailField")->setText(QStringLiteral("asha@example.test"));
        // The password field was left empty, so nothing is sent; even so, the submit takes the
        // notice down before the field error appears.
        flow.currentPage()->submitButton()->click();
        QCOMPARE(bannerKind(flow.currentPage()), QStringLiteral("none"));
        QCOMPARE(field(flow.currentPage(), "passwordField")->errorText(), QStringLiteral("Enter your password"));

        // A failed sign-in shows the red banner instead.
        link(flow.currentPage(), "createAccountLink")->click();
        link(flow.currentPage(), "signInLink")->click();
        // The notice is back although the earlier submit cleared it: that clearing affected the
        // page then shown, not what the flow remembers.
        QCOMPARE(bannerKind(flow.currentPage()), QStringLiteral("info"));
        field(flow.currentPage(), "emailField")->setText(QStringLiteral("asha@example.test"));
        field(flow.currentPage(), "passwordField")->setText(QStringLiteral("wrong"));
        flow.currentPage()->submitButton()->click();
        // The submit with the empty password made no call, so the last one is this sign-in, at
        // index 2.
        auth.calls.last()->failWithAuthFailure(QStringLiteral("Incorrect email or password."));
        QTRY_COMPARE(bannerKind(flow.currentPage()), QStringLiteral("error"));
    }

    void startOverOpensAnEmptyRequestPage()
    {
        FakeAuthRepository auth;
        SignedOutFlow flow(auth);
        link(flow.currentPage(), "forgotPasswordLink")->click();
        field(flow.currentPage(), "emailField")->setText(QStringLiteral("asha@example.test"));
        flow.currentPage()->submitButton()->click();
        auth.calls.at(0)->succeed();
        QTRY_COMPARE(flow.mode(), SignedOutFlow::Mode::resetPassword);
        link(flow.currentPage(), "startOverLink")->click();
        QCOMPARE(flow.mode(), SignedOutFlow::Mode::forgotPassword);
        // The address typed earlier is not carried over: starting over gives an empty form, not
        // the previous page.
        QCOMPARE(field(flow.currentPage(), "emailField")->text(), QString());
        link(flow.currentPage(), "backToSignInLink")->click();
        QCOMPARE(flow.mode(), SignedOutFlow::Mode::signIn);
    }

    void pageGoneBeforeTheAnswerDoesNothing()
    {
        FakeAuthRepository auth;
        SignedOutFlow flow(auth);
        link(flow.currentPage(), "forgotPasswordLink")->click();
        field(flow.currentPage(), "emailField")->setText(QStringLiteral("asha@example.test"));
        flow.currentPage()->submitButton()->click();
        // The request page cannot be left while busy; the flow discards it only when the gate does.
        QVERIFY(!link(flow.currentPage(), "backToSignInLink")->isEnabled());
        // Stands in for the gate replacing the flow. The object itself stays alive, so its mode
        // can still be read after the answer arrives.
        Route::markNotShown(&flow);
        auth.calls.at(0)->succeed();
        // Without waiting for the delivery, the next line would pass before the answer had any
        // chance to act.
        QTRY_VERIFY(auth.calls.at(0)->delivered);
        // The same answer moves a flow that is still shown on to the reset page, as in the test
        // above; here it must change nothing.
        QCOMPARE(flow.mode(), SignedOutFlow::Mode::forgotPassword);
    }

    void workspaceNameRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("sent");
        QTest::newRow("empty") << ""
                               << "Enter a name for your workspace"
                               << "";
        // The check for an empty name comes after trimming, so spaces alone get the same message
        // as no input.
        QTest::newRow("spaces only") << "   "
                                     << "Enter a name for your workspace"
                                     << "";
        // Only the outer spaces go; the one between the words is part of the name.
        QTest::newRow("trimmed") << "  Velmor Properties "
                                 << ""
                                 << "Velmor Properties";
    }
    void workspaceNameRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        QFETCH(QString, sent);
        FakeAuthRepository auth;
        FakeWorkspaceRepository workspaces;
        CreateWorkspaceScreen page(workspaces, auth, {});
        page.nameField()->setText(name);
        page.submitButton()->click();
        QCOMPARE(page.nameField()->errorText(), error);
        // An empty "sent" column stands for a refused name, so no request is expected in that row.
        QCOMPARE(workspaces.calls.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty()) {
            QCOMPARE(workspaces.calls.at(0)->arguments, QStringList{sent});
            // Only the accepted row leaves a request open. It is ended here, while the page
            // waiting for it still exists.
            workspaces.calls.at(0)->answer.cancel();
            QCoreApplication::processEvents();
        }
    }

    void workspaceCreationFailureAndRetry()
    {
        FakeAuthRepository auth;
        FakeWorkspaceRepository workspaces;
        std::optional<Workspace> created;
        // The callback writes to a local by reference, so that local is declared before the page
        // and outlives it.
        CreateWorkspaceScreen page(workspaces, auth, [&created](const Workspace& w) { created = w; });
        page.nameField()->setText(QStringLiteral("Velmor Properties"));
        page.submitButton()->click();
        // Busy: no second creation and no sign-out meanwhile.
        page.submitButton()->click();
        // Bypasses the button, so the page itself has to refuse a second creation, which could
        // otherwise leave the user with two workspaces.
        page.startSubmit();
        QCOMPARE(workspaces.calls.size(), 1);
        QVERIFY(!link(&page, "signOutLink")->isEnabled());
        // Clicking a disabled button does nothing in Qt, so the sign-out count must stay at 0.
        link(&page, "signOutLink")->click();
        QCOMPARE(auth.signOutCalls, 0);
        // Whatever the failure, the fixed sentence; the back end's words are not shown.
        workspaces.calls.at(0)->fail(std::make_exception_ptr(std::runtime_error("duplicate key value")));
        QTRY_VERIFY(!page.isBusy());
        QCOMPARE(bannerKind(&page), QStringLiteral("error"));
        QCOMPARE(bannerText(&page), QString::fromUtf8(CreateWorkspaceScreen::kCreateFailedMessage));
        // The typed name survives the failure, so the retry below needs no new input.
        QCOMPARE(page.nameField()->text(), QStringLiteral("Velmor Properties"));
        page.submitButton()->click();
        // The error goes when the retry starts, while its answer is still open.
        QCOMPARE(bannerKind(&page), QStringLiteral("none"));
        // The answer differs on purpose from the typed name: what reaches the callback is the
        // workspace the repository returned, with an id the page could not know.
        workspaces.calls.at(1)->succeed(
            FakeAnswer{nullptr, {}, Workspace{QStringLiteral("ws-9"), QStringLiteral("V")}});
        QTRY_VERIFY(created.has_value());
        QCOMPARE(created->id, QStringLiteral("ws-9"));
        // The link blocked during the first request works again once the creation has ended, and
        // this click is the first sign-out to be counted.
        link(&page, "signOutLink")->click();
        QCOMPARE(auth.signOutCalls, 1);
    }
};

// Each of these test files has its own main through this macro, so they are built as separate
// programs.
QTEST_MAIN(TestSignedOutPages)
#include "test_signed_out_pages.moc"
