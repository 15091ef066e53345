/*
 * Checks the workspace and current-member repositories against a running back end, with a new user
 * for each case that needs one. The cases go from the normal path to failures: first creation and
 * lookup, then a client with nobody signed in, then one whose server cannot be reached, and last a
 * creation whose answer is lost on the way. Together they fix which error type a caller sees:
 * StateError for a missing session or workspace, the platform's own errors unchanged, and
 * RepositoryFailure when the outcome is unknown. The cases share no state and can run in any
 * order.
 */
#include "platform/supabase/backend_error.h"
#include "platform/supabase/connection_error.h"
#include "platform/supabase/session_store.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/repositories/repository_failure.h"
#include "production/repositories/state_error.h"
#include "production/supabase/repositories/supabase_current_member_repository.h"
#include "production/supabase/repositories/supabase_workspace_repository.h"
#include "support/await_task.h"
#include "support/fault_proxy.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"

#include <QTcpServer>
#include <QTest>

#include <chrono>
#include <optional>

namespace {

// Writes the profile name directly in the database. The text is passed as a variable and quoted by
// :'name', so spaces and line breaks arrive in the column as given, which the trimming checks
// depend on.
void setFullName(const QString& userId, const QString& fullName)
{
    LiveClient::runSql(QStringLiteral("update public.profiles set full_name = :'name' where id = :'id';\n"),
                       {{QStringLiteral("id"), userId}, {QStringLiteral("name"), fullName}});
}

} // namespace

class TestWorkspaceRepositoriesLive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void creationAndLookup()
    {
        // newUserClient fills in the address it made up. The part before the @ is the display name
        // expected while the profile has no usable name.
        QString email;
        auto client = LiveSignIn::newUserClient(QStringLiteral("ws.owner"), &email);
        const QString userId = client->auth().currentUser()->id;
        SupabaseWorkspaceRepository workspaces(*client);
        SupabaseCurrentMemberRepository members(*client);

        // A new user belongs to no workspace. One lookup reports that as an empty value, the other
        // as a StateError, so callers choose between them by whether a workspace is required.
        QVERIFY(!awaitTask(workspaces.getCurrentWorkspaceOrNull()).has_value());
        QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(workspaces.getCurrentWorkspace()));
        // A member can be read before any workspace exists: the name is there, the role is empty.
        CurrentMember member = awaitTask(members.getCurrentMember());
        QCOMPARE(member.displayName, email.section(QLatin1Char('@'), 0, 0));
        QVERIFY(!member.role.has_value());

        const Workspace created = awaitTask(workspaces.createWorkspace(QStringLiteral("Sharma Rentals")));
        QVERIFY(!created.id.isEmpty());
        QCOMPARE(created.name, QStringLiteral("Sharma Rentals"));
        const Workspace found = awaitTask(workspaces.getCurrentWorkspace());
        QCOMPARE(found.id, created.id);
        QCOMPARE(found.name, created.name);
        QCOMPARE(awaitTask(workspaces.getCurrentWorkspaceOrNull())->id, created.id);

        // The member read earlier is a snapshot, so it has to be fetched again to show the owner
        // role that came with the creation.
        member = awaitTask(members.getCurrentMember());
        QCOMPARE(member.role, std::optional<WorkspaceRole>(WorkspaceRole::owner));
        QCOMPARE(member.displayName, email.section(QLatin1Char('@'), 0, 0)); // no profile name yet

        // Outer white space is trimmed, line break included. A name of blanks counts as no name,
        // so the display name goes back to the mail address.
        setFullName(userId, QStringLiteral("  Asha Sharma \n"));
        QCOMPARE(awaitTask(members.getCurrentMember()).displayName, QStringLiteral("Asha Sharma"));
        setFullName(userId, QStringLiteral("   "));
        QCOMPARE(awaitTask(members.getCurrentMember()).displayName, email.section(QLatin1Char('@'), 0, 0));
    }

    // The client is started but nobody signs in. Even getCurrentWorkspaceOrNull throws here: its
    // empty value means a user without a workspace, not a missing user.
    void signedInUserRequired()
    {
        SupabaseClient client(LiveClient::options());
        awaitTask(client.start());
        SupabaseWorkspaceRepository workspaces(client);
        SupabaseCurrentMemberRepository members(client);
        QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(workspaces.getCurrentWorkspaceOrNull()));
        QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(workspaces.getCurrentWorkspace()));
        QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(members.getCurrentMember()));
    }

    void errorsPassUnchanged()
    {
        // A session kept from an earlier run, on a machine that has lost its connection.
        auto online = LiveSignIn::newUserClient(QStringLiteral("ws.offline"));
        // The user id makes the storage name unique to this user. The same options serve the store
        // and the offline client, so the client looks for the session where it was saved.
        const QString storage = QStringLiteral("offline-%1").arg(online->auth().currentUser()->id);
        SupabaseClientOptions options = LiveClient::options({}, storage);
        SessionStore store(options.sessionStorageKey, options.preferencesFile, options.credentialStoreTimeout);
        awaitTask(store.save(jsonBytes(online->auth().currentSession()->toJson())));

        // Listening on port 0 lets the system pick a free port. The number has to be read before
        // close(); afterwards nothing listens there and connections are refused.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        options.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        SupabaseClient offline(options);
        awaitTask(offline.start());
        // Without a restored session the calls below would throw StateError, as in
        // signedInUserRequired, and would say nothing about the connection.
        QVERIFY(offline.auth().currentSession().has_value());

        SupabaseWorkspaceRepository workspaces(offline);
        SupabaseCurrentMemberRepository members(offline);
        QVERIFY_THROWS_EXCEPTION(ConnectionError, awaitTask(workspaces.getCurrentWorkspaceOrNull()));
        QVERIFY_THROWS_EXCEPTION(ConnectionError, awaitTask(workspaces.createWorkspace(QStringLiteral("W"))));
        QVERIFY_THROWS_EXCEPTION(ConnectionError, awaitTask(members.getCurrentMember()));

        // A back-end error of the server function passes unchanged too.
        SupabaseWorkspaceRepository onlineWorkspaces(*online);
        // The blank name goes to the server and is refused there, so the caller sees a
        // BackendError.
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(onlineWorkspaces.createWorkspace(QStringLiteral("  "))));
    }

    // A creation whose answer was lost after the request left, or that a gateway answered with a
    // 5xx, may have been done: it says so, and called again it returns the one workspace made.
    void aCreationWhoseAnswerIsLostIsUnknownAndDoneOnce_data()
    {
        // The enum travels as an int, which Qt Test can store in a column without registering a
        // new type. The test casts it back.
        QTest::addColumn<int>("fault");
        QTest::newRow("answer cut") << int(FaultProxy::AnswerFault::cut);
        QTest::newRow("answer dropped, resend refused") << int(FaultProxy::AnswerFault::dropThenLineDown);
        QTest::newRow("502") << int(FaultProxy::AnswerFault::badGateway);
        QTest::newRow("504") << int(FaultProxy::AnswerFault::gatewayTimeout);
    }
    void aCreationWhoseAnswerIsLostIsUnknownAndDoneOnce()
    {
        QFETCH(int, fault);
        // The client reaches the back end through this proxy. It is declared before the client and
        // therefore outlives it.
        FaultProxy proxy(QUrl(LiveClient::options().url));
        // Matters for the row that drops the answer and then takes the line down: the line stays
        // down for 500 ms, so an immediate resend fails too.
        proxy.setLineDownAfterDrop(std::chrono::milliseconds(500));
        auto client = LiveSignIn::newUserClient(QStringLiteral("ws.lost"), nullptr, proxy.url());
        SupabaseWorkspaceRepository workspaces(*client);
        // Armed after the user was created, so signing up is not disturbed. The count of 1 spoils
        // a single answer and lets the second creation below through.
        proxy.faultAnswers("rpc/bootstrap_workspace", 1, FaultProxy::AnswerFault(fault));
        std::optional<RepositoryFailure> failure;
        try {
            awaitTask(workspaces.createWorkspace(QStringLiteral("Lost Answer Rentals")));
        } catch (const RepositoryFailure& caught) {
            failure = caught;
        }
        QVERIFY(failure.has_value());
        // Here the request may have been carried out, unlike in errorsPassUnchanged, where it
        // never reached a server and a plain ConnectionError is thrown.
        QVERIFY(failure->outcomeUnknown());
        QCOMPARE(failure->message(), QString::fromUtf8(RepositoryFailure::kAnswerLostMessage));
        // The repeated call needs a working line, so the test waits up to ten seconds for it to
        // return.
        QTRY_VERIFY_WITH_TIMEOUT(!proxy.isLineDown(), 10000);

        const Workspace again = awaitTask(workspaces.createWorkspace(QStringLiteral("Lost Answer Rentals")));
        QCOMPARE(again.name, QStringLiteral("Lost Answer Rentals"));
        QCOMPARE(awaitTask(workspaces.getCurrentWorkspace()).id, again.id);
        // Counts memberships in the database, since the repository returns one workspace at a time
        // and would not reveal a second. Two creations would give 2. sqlValue returns text, hence
        // the string.
        QCOMPARE(LedgerSeed::sqlValue(QStringLiteral("select count(*) from public.workspace_members where "
                                                     "profile_id = :'id'"),
                                      {{QStringLiteral("id"), client->auth().currentUser()->id}}),
                 QStringLiteral("1"));
    }
};

// Runs without a GUI. The .moc include after it supplies the meta-object code that Q_OBJECT needs
// in a source file.
QTEST_GUILESS_MAIN(TestWorkspaceRepositoriesLive)
#include "live_test_workspace_repositories.moc"
