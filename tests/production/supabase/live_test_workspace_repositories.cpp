#include "platform/supabase/backend_error.h"
#include "platform/supabase/connection_error.h"
#include "platform/supabase/session_store.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/repositories/state_error.h"
#include "production/supabase/repositories/supabase_current_member_repository.h"
#include "production/supabase/repositories/supabase_workspace_repository.h"
#include "support/await_task.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"

#include <QTcpServer>
#include <QTest>

namespace {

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
        QString email;
        auto client = LiveSignIn::newUserClient(QStringLiteral("ws.owner"), &email);
        const QString userId = client->auth().currentUser()->id;
        SupabaseWorkspaceRepository workspaces(*client);
        SupabaseCurrentMemberRepository members(*client);

        QVERIFY(!awaitTask(workspaces.getCurrentWorkspaceOrNull()).has_value());
        QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(workspaces.getCurrentWorkspace()));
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

        member = awaitTask(members.getCurrentMember());
        QCOMPARE(member.role, std::optional<WorkspaceRole>(WorkspaceRole::owner));
        QCOMPARE(member.displayName, email.section(QLatin1Char('@'), 0, 0)); // no profile name yet

        setFullName(userId, QStringLiteral("  Asha Sharma \n"));
        QCOMPARE(awaitTask(members.getCurrentMember()).displayName, QStringLiteral("Asha Sharma"));
        setFullName(userId, QStringLiteral("   "));
        QCOMPARE(awaitTask(members.getCurrentMember()).displayName, email.section(QLatin1Char('@'), 0, 0));
    }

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
        const QString storage = QStringLiteral("offline-%1").arg(online->auth().currentUser()->id);
        SupabaseClientOptions options = LiveClient::options({}, storage);
        SessionStore store(options.sessionStorageKey, options.preferencesFile, options.credentialStoreTimeout);
        awaitTask(store.save(jsonBytes(online->auth().currentSession()->toJson())));

        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        options.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        SupabaseClient offline(options);
        awaitTask(offline.start());
        QVERIFY(offline.auth().currentSession().has_value());

        SupabaseWorkspaceRepository workspaces(offline);
        SupabaseCurrentMemberRepository members(offline);
        QVERIFY_THROWS_EXCEPTION(ConnectionError, awaitTask(workspaces.getCurrentWorkspaceOrNull()));
        QVERIFY_THROWS_EXCEPTION(ConnectionError, awaitTask(workspaces.createWorkspace(QStringLiteral("W"))));
        QVERIFY_THROWS_EXCEPTION(ConnectionError, awaitTask(members.getCurrentMember()));

        // A back-end error of the server function passes unchanged too.
        SupabaseWorkspaceRepository onlineWorkspaces(*online);
        QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(onlineWorkspaces.createWorkspace(QStringLiteral("  "))));
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceRepositoriesLive)
#include "live_test_workspace_repositories.moc"
