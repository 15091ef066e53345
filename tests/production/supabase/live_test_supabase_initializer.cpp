#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/repositories/workspace_repository.h"
#include "production/supabase/lazy_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/live_client.h"

#include <QTest>

// The process-wide start: once, with the test back end's settings in place of the build-time ones.
class TestSupabaseInitializerLive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsOnceAndHandsOutTheSharedClient()
    {
        LazyRepository<WorkspaceRepository> workspaces;
        QVERIFY(!SupabaseInitializer::isInitialized());
        QVERIFY(workspaces.get() == nullptr);

        const SupabaseClientOptions options = LiveClient::options();
        awaitTask(SupabaseInitializer::ensureInitialized(options));
        QVERIFY(SupabaseInitializer::isInitialized());
        SupabaseClient& client = SupabaseInitializer::client();
        QCOMPARE(client.options().url, options.url);
        QVERIFY(!client.auth().currentSession().has_value());
        QVERIFY(client.auth().stateChanges().current().has_value()); // the start published its state

        // Later calls return at once and keep the client, whatever they are given.
        SupabaseClientOptions other = options;
        other.url = QUrl(QStringLiteral("http://127.0.0.1:9"));
        awaitTask(SupabaseInitializer::ensureInitialized(other));
        awaitTask(SupabaseInitializer::ensureInitialized());
        QCOMPARE(&SupabaseInitializer::client(), &client);

        WorkspaceRepository* repository = workspaces.get();
        QVERIFY(repository != nullptr);
        QCOMPARE(workspaces.get(), repository);
    }
};

QTEST_GUILESS_MAIN(TestSupabaseInitializerLive)
#include "live_test_supabase_initializer.moc"
