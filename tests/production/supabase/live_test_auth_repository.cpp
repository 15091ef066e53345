/*
 * Runs SupabaseAuthRepository against a live local back end: sign-up with and without
 * confirmation, refused sign-ins, password reset by code, session restore and an unreachable
 * server. A test wraps a SupabaseClient in the repository and drives the returned tasks to their
 * end with awaitTask, so the calls run strictly one after another. Results are checked on two
 * sides, by what the repository returns or throws and by whether the client's auth object holds a
 * session afterwards. Refusals are compared as full sentences through failureOf, while StateLog
 * collects the announced states. The tests share no client or account, so none depends on another
 * having run.
 */
#include "platform/supabase/connection_error.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/repositories/auth_failure.h"
#include "production/supabase/repositories/supabase_auth_repository.h"
#include "support/await_task.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"
#include "support/local_backend.h"

#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

const QString kNoConnection = QString::fromLatin1(RepositoryFailure::kNoConnectionMessage);
const QString kExisting = QString::fromUtf8(SupabaseAuthRepository::kExistingAccountMessage);
const QString kInvalidCode = QString::fromUtf8(SupabaseAuthRepository::kInvalidCodeMessage);
const QString kRateLimit = QString::fromUtf8(SupabaseAuthRepository::kRateLimitMessage);
// Spelled out here, while the four sentences above follow the production constants: a rewording of
// this one in the repository makes signInErrors and passwordReset fail.
const QString kIncorrect = QStringLiteral("Incorrect email or password.");
// Accounts made by LiveSignIn::newUserClient are later signed in with this value, so it has to be
// the password that helper registers.
const QString kPassword = QString::fromLatin1(LiveSignIn::kPassword);

// The sentence of the AuthFailure a call ends with.
template <typename T>
QString failureOf(QCoro::Task<T>&& task)
{
    try {
        // The task's result is dropped, since only the way it ends matters here.
        awaitTask(std::move(task));
    } catch (const AuthFailure& failure) {
        return failure.message();
    } catch (const std::exception& error) {
        // The prefix keeps an exception of another type from matching an expected sentence, and
        // the QCOMPARE output then shows its text.
        return QStringLiteral("not an AuthFailure: ") + QString::fromUtf8(error.what());
    }
    // A call that succeeds also yields text, so a test expecting a refusal fails with a readable
    // difference.
    return QStringLiteral("no failure");
}

// Records the states a sessionState listener receives.
struct StateLog {
    // Must stay declared before the subscription: members are built in this order and destroyed in
    // reverse, so the vector exists whenever the callback can push into it.
    std::vector<AuthSessionState> states;
    AuthStateSubscription subscription;

    // The callback holds this object's address, so a StateLog has to stay where it was built and
    // must not be copied or moved.
    StateLog(AuthRepository& repository, QObject* context)
        : subscription(
              repository.sessionState(context, [this](const AuthSessionState& state) { states.push_back(state); }))
    {
    }

    // Reduces the log to its statuses in order of arrival. QTRY_COMPARE calls it again on each
    // retry, so states that arrive late are still picked up.
    QList<AuthStatus> statuses() const
    {
        QList<AuthStatus> result;
        for (const auto& state : states)
            result << state.status;
        return result;
    }
};

int closedPort()
{
    // Listening on port 0 lets the system pick a free port. The number has to be read before
    // close(); after that nothing listens there and a connection is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const int port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class TestAuthRepositoryLive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signUpWithSessionAtOnce()
    {
        // This address confirms accounts by itself, so a sign-up gives a session at once. The
        // default options used in signUpNeedingConfirmation do not.
        SupabaseClient client(LiveClient::options(LiveClient::autoConfirmUrl()));
        awaitTask(client.start());
        SupabaseAuthRepository repository(client);
        const QString email = LiveClient::uniqueEmail(QStringLiteral("signup-auto"));

        QCOMPARE(awaitTask(repository.signUpWithEmail(email, kPassword)), SignUpOutcome::signedIn);
        QVERIFY(client.auth().currentSession().has_value());
        QCOMPARE(client.auth().currentUser()->email.value_or(QString()), email);

        // The address has an account (user_already_exists): with the same password it is taken for
        // this sign-up's own (its first answer lost) and signed in; with another it is refused.
        awaitTask(repository.signOut());
        QCOMPARE(awaitTask(repository.signUpWithEmail(email, kPassword)), SignUpOutcome::signedIn);
        QCOMPARE(client.auth().currentUser()->email.value_or(QString()), email);
        // Signing out first gives the session check below its meaning: a session found there could
        // only come from the refused attempt.
        awaitTask(repository.signOut());
        QCOMPARE(failureOf(repository.signUpWithEmail(email, QStringLiteral("not-the-password"))), kExisting);
        QVERIFY(!client.auth().currentSession().has_value());
        // Five characters, one short of the minimum of six. The address is fresh, so the
        // existing-account answer cannot get in the way.
        QCOMPARE(failureOf(repository.signUpWithEmail(LiveClient::uniqueEmail(QStringLiteral("weak")),
                                                      QStringLiteral("12345"))),
                 QStringLiteral("Password is too weak — use at least 6 characters."));
    }

    void signUpNeedingConfirmation()
    {
        SupabaseClient client(LiveClient::options());
        awaitTask(client.start());
        SupabaseAuthRepository repository(client);
        const QString email = LiveClient::uniqueEmail(QStringLiteral("signup-confirm"));

        QCOMPARE(awaitTask(repository.signUpWithEmail(email, kPassword)), SignUpOutcome::confirmationRequired);
        QVERIFY(!client.auth().currentSession().has_value());
        // Again at once (within the address's e-mail window, or after it): still to be confirmed.
        QCOMPARE(awaitTask(repository.signUpWithEmail(email, kPassword)), SignUpOutcome::confirmationRequired);
        QVERIFY(!client.auth().currentSession().has_value());
        QCOMPARE(failureOf(repository.signInWithEmail(email, kPassword)),
                 QStringLiteral("Please confirm your email before signing in."));

        const QString link = LiveClient::latestConfirmationLink(email);
        QVERIFY(!link.isEmpty());
        // Opening the mailed link is what confirms the address. The same sign-up that gave
        // confirmationRequired above gives signedIn from here on.
        QCOMPARE(LiveClient::httpGet(link), 200);

        // A confirmed address: the service answers with a user without identities; the account
        // takes this password, so it signs in, and another password is refused as existing.
        QCOMPARE(awaitTask(repository.signUpWithEmail(email, kPassword)), SignUpOutcome::signedIn);
        awaitTask(repository.signOut());
        QCOMPARE(failureOf(repository.signUpWithEmail(email, QStringLiteral("not-the-password"))), kExisting);
        QVERIFY(!client.auth().currentSession().has_value());
        // Signing in with the first password shows that the refused sign-up did not replace it.
        awaitTask(repository.signInWithEmail(email, kPassword));
        QVERIFY(client.auth().currentSession().has_value());
        awaitTask(repository.signOut());
    }

    void signInErrors()
    {
        QString email;
        auto client = LiveSignIn::newUserClient(QStringLiteral("signin"), &email);
        SupabaseAuthRepository repository(*client);
        // The helper's client arrives signed in, so without this the check for no session further
        // down would fail.
        awaitTask(repository.signOut());

        QCOMPARE(failureOf(repository.signInWithEmail(email, QStringLiteral("wrong-password"))), kIncorrect);
        // An unknown address gets the same sentence as a wrong password, so the message does not
        // tell whether an account exists.
        QCOMPARE(failureOf(repository.signInWithEmail(LiveClient::uniqueEmail(QStringLiteral("nobody")), kPassword)),
                 kIncorrect);
        QVERIFY(!client->auth().currentSession().has_value());
        awaitTask(repository.signInWithEmail(email, kPassword));
        QVERIFY(client->auth().currentSession().has_value());
    }

    void passwordReset()
    {
        QString email;
        auto client = LiveSignIn::newUserClient(QStringLiteral("reset"), &email);
        // Read while the helper's session is still open; the sign-out below ends it. The id is
        // compared later with the user announced during the reset.
        const QString userId = client->auth().currentUser()->id;
        SupabaseAuthRepository repository(*client);
        awaitTask(repository.signOut());

        QObject context;
        StateLog log(repository, &context);
        std::vector<AuthChangeEvent> raw;
        // Listens to the client directly, beside the repository's own stream, so the two can be
        // compared: the raw one carries passwordRecovery, which the repository keeps back.
        const AuthStateSubscription rawSubscription = client->auth().stateChanges().subscribe(
            &context, [&raw](const AuthStateEvent& event) { raw.push_back(event.event); });
        QTRY_COMPARE(log.statuses(), QList<AuthStatus>{AuthStatus::signedOut}); // told to every new listener

        awaitTask(repository.requestPasswordReset(email));
        QCOMPARE(failureOf(repository.requestPasswordReset(email)), kRateLimit); // a second e-mail at once
        // The second request was refused, so the newest mail is still the one from the first
        // request and its code is valid.
        const QString code = LiveClient::latestRecoveryCode(email);
        QCOMPARE(code.size(), 6);

        // The wrong code has to differ from the real one: if the mail happens to hold 000000,
        // 111111 is sent, otherwise 000000.
        const QString wrong = code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        QCOMPARE(failureOf(repository.confirmPasswordReset(wrong, email, QStringLiteral("new-password-1"))),
                 kInvalidCode);
        QVERIFY(!client->auth().currentSession().has_value());

        awaitTask(repository.confirmPasswordReset(code, email, QStringLiteral("new-password-1")));
        QVERIFY(!client->auth().currentSession().has_value());
        // The update announces a signed-in user before the final sign-out; the recovery is not told.
        QTRY_COMPARE(log.statuses(),
                     (QList<AuthStatus>{AuthStatus::signedOut, AuthStatus::signedIn, AuthStatus::signedOut}));
        // Index 1 is the signedIn entry between the two signedOut ones. The comparison above has
        // already made sure that it exists.
        QCOMPARE(log.states[1].userId.value_or(QString()), userId);
        QVERIFY(std::find(raw.begin(), raw.end(), AuthChangeEvent::passwordRecovery) != raw.end());

        // A code works once.
        QCOMPARE(failureOf(repository.confirmPasswordReset(code, email, QStringLiteral("new-password-2"))),
                 kInvalidCode);
        QVERIFY(!client->auth().currentSession().has_value());

        // The old password no longer works and the new one does, so the reset really changed the
        // account.
        QCOMPARE(failureOf(repository.signInWithEmail(email, kPassword)), kIncorrect);
        awaitTask(repository.signInWithEmail(email, QStringLiteral("new-password-1")));
        awaitTask(repository.signOut());

        // A verified code with a refused password still ends signed out.
        const int rateLimitSeconds = LocalBackend::value(QStringLiteral("EMAIL_RATE_LIMIT_SECONDS")).toInt();
        // Waits out the back end's own mail limit plus 200 ms of slack, so a limit of 2 seconds
        // means 2200 ms. Without the wait the next request would end in kRateLimit, as it did
        // above.
        QTest::qWait(rateLimitSeconds * 1000 + 200);
        awaitTask(repository.requestPasswordReset(email));
        const QString second = LiveClient::latestRecoveryCode(email);
        QVERIFY(second.size() == 6);
        QCOMPARE(failureOf(repository.confirmPasswordReset(second, email, QStringLiteral("123"))),
                 QStringLiteral("Password is too weak — use at least 6 characters."));
        QVERIFY(!client->auth().currentSession().has_value());
        // The password from the first reset still works, so the refused one changed nothing.
        awaitTask(repository.signInWithEmail(email, QStringLiteral("new-password-1")));
    }

    void sessionRestoredAfterRestart()
    {
        QString email;
        auto creator = LiveSignIn::newUserClient(QStringLiteral("restore"), &email);
        const QString userId = creator->auth().currentUser()->id;
        creator.reset();

        // Naming the storage after the user id keeps it apart from other accounts, while all three
        // runs below share it.
        const QString storage = QStringLiteral("restore-%1").arg(userId);
        {
            // The inner scope destroys this client without a sign-out, as closing the application
            // would, before the next one opens the same storage.
            SupabaseClient firstRun(LiveClient::options({}, storage));
            awaitTask(firstRun.start());
            SupabaseAuthRepository repository(firstRun);
            awaitTask(repository.signInWithEmail(email, kPassword));
        }

        SupabaseClient secondRun(LiveClient::options({}, storage));
        awaitTask(secondRun.start());
        // Nobody signed in on this client, so the session can only have come from the storage
        // during start().
        QVERIFY(secondRun.auth().currentSession().has_value());
        QCOMPARE(secondRun.auth().currentUser()->email.value_or(QString()), email);
        SupabaseAuthRepository repository(secondRun);
        QObject context;
        StateLog log(repository, &context);
        QTRY_COMPARE(log.states.size(), std::size_t(1));
        QCOMPARE(log.states[0].status, AuthStatus::signedIn);
        QCOMPARE(log.states[0].userId.value_or(QString()), userId);

        awaitTask(repository.signOut());
        // Compared without a retry: the signedOut state must already be in the log when the
        // sign-out task ends.
        QCOMPARE(log.statuses(), (QList<AuthStatus>{AuthStatus::signedIn, AuthStatus::signedOut}));

        // A third start on the same storage shows that the sign-out also removed the stored
        // session, not just the one in memory.
        SupabaseClient thirdRun(LiveClient::options({}, storage));
        awaitTask(thirdRun.start());
        QVERIFY(!thirdRun.auth().currentSession().has_value());
        SupabaseAuthRepository third(thirdRun);
        StateLog thirdLog(third, &context);
        QTRY_COMPARE(thirdLog.statuses(), QList<AuthStatus>{AuthStatus::signedOut});
    }

    void lostConnection()
    {
        // start() has to succeed even though nothing answers at this address; only the calls below
        // may fail.
        SupabaseClient client(LiveClient::options(QStringLiteral("http://127.0.0.1:%1").arg(closedPort())));
        awaitTask(client.start());
        SupabaseAuthRepository repository(client);
        QCOMPARE(failureOf(repository.signInWithEmail(QStringLiteral("a@example.test"), kPassword)), kNoConnection);
        QCOMPARE(failureOf(repository.signUpWithEmail(QStringLiteral("a@example.test"), kPassword)), kNoConnection);
        QCOMPARE(failureOf(repository.requestPasswordReset(QStringLiteral("a@example.test"))), kNoConnection);
        // The code has the usual six digits, so the failure comes from the connection and not from
        // the form of the input.
        QCOMPARE(failureOf(repository.confirmPasswordReset(QStringLiteral("123456"), QStringLiteral("a@example.test"),
                                                           kPassword)),
                 kNoConnection);
    }
};

// No GUI is needed, only an event loop in which network replies and state notices can arrive.
QTEST_GUILESS_MAIN(TestAuthRepositoryLive)
#include "live_test_auth_repository.moc"
