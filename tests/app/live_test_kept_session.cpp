/*
 * Signs a new user in with one client, lets that client go, then shows a window whose gate starts
 * from the same storage name. The phases the gate reports show which way it went.
 */
#include "app/ulmora_app.h"
#include "features/auth/presentation/auth_gate.h"
#include "features/auth/presentation/create_workspace_screen.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"

#include <QTest>

// A sign-in kept from an earlier run: the program starts straight into the workspace check.
namespace {

// The earlier client and the gate's initializer must both use this name, or the gate would look
// for the session in a different place.
const QString kStorage = QStringLiteral("kept-session");

QCoro::Task<void> startWithTheKeptSession()
{
    co_await SupabaseInitializer::ensureInitialized(LiveClient::options({}, kStorage));
}

} // namespace

class TestKeptSessionLive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptSignInSkipsTheSignInPage()
    {
        // An earlier run signed in and kept its session.
        const QString email = LiveSignIn::newUser(QStringLiteral("kept"));
        {
            // The inner scope destroys this client before the gate exists, so the two never run
            // side by side.
            SupabaseClient earlier(LiveClient::options({}, kStorage));
            awaitTask(earlier.start());
            awaitTask(earlier.auth().signInWithPassword(email, QString::fromLatin1(LiveSignIn::kPassword)));
        }

        AuthGateServices services = AuthGateServices::standard();
        services.initialize = [] { return startWithTheKeptSession(); };
        UlmoraApp window;
        auto* gate = new AuthGate(services);
        QList<AuthGate::Phase> phases;
        // Connected before the gate is placed and shown, so early phase changes are recorded too.
        connect(gate, &AuthGate::phaseChanged, this, [&phases](AuthGate::Phase phase) { phases << phase; });
        window.setHome(gate);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(gate->phase(), AuthGate::Phase::needsWorkspace, 20000);
        // Comparing the whole list, not just the last phase, makes a detour through any other
        // phase or a repeated one fail the test.
        QCOMPARE(phases, (QList<AuthGate::Phase>{AuthGate::Phase::checkingWorkspace, AuthGate::Phase::needsWorkspace}));
        QVERIFY(qobject_cast<CreateWorkspaceScreen*>(gate->currentPage()));
    }
};

QTEST_MAIN(TestKeptSessionLive)
#include "live_test_kept_session.moc"
