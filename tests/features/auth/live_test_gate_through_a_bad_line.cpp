#include "app/ulmora_app.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "features/auth/presentation/auth_gate.h"
#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/auth_link_button.h"
#include "features/auth/presentation/create_account_screen.h"
#include "features/auth/presentation/create_workspace_screen.h"
#include "features/auth/presentation/gate_pages.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "features/auth/presentation/signed_out_flow.h"
#include "platform/supabase/session_store.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "platform/ui/task_scope.h"
#include "production/repositories/auth_repository.h"
#include "production/repositories/repository_failure.h"
#include "production/repositories/workspace_repository.h"
#include "production/supabase/repositories/supabase_auth_repository.h"
#include "production/supabase/repository_factory.h"
#include "support/await_task.h"
#include "support/fault_proxy.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

// The gate and the create-account page when the line or the back end lets them down: a sign-up
// whose answer is lost, a kept session the back end no longer takes, a start without a line. Each
// case runs the gate in a window of its own over a client of its own, so that both back ends (the
// one that asks for e-mail confirmation and the one that confirms at once) are tried in one run.
namespace {

constexpr int kTimeout = 20000;

// A window whose gate runs over a client of the given settings.
class GateWindow {
public:
    explicit GateWindow(SupabaseClientOptions options)
        : m_client(std::make_unique<SupabaseClient>(std::move(options)))
    {
        SupabaseClient* client = m_client.get();
        AuthGateServices services;
        services.initialize = [client] { return client->start(); };
        services.makeAuthRepository = [client] { return makeRepository<AuthRepository>(*client); };
        services.makeWorkspaceRepository = [client] { return makeRepository<WorkspaceRepository>(*client); };
        m_window = std::make_unique<UlmoraApp>();
        m_gate = new AuthGate(std::move(services));
        QObject::connect(m_gate, &AuthGate::phaseChanged, m_gate, [this](AuthGate::Phase phase) { m_phases << phase; });
        m_window->setHome(m_gate);
        m_window->resize(1200, 800);
        m_window->show();
    }
    ~GateWindow()
    {
        // The work under way ends first, while the client it runs on still exists.
        QTRY_COMPARE_WITH_TIMEOUT(TaskScope::liveTaskCount(), 0, kTimeout);
        m_window.reset();
        m_client.reset();
    }

    AuthGate* gate() const { return m_gate; }
    SupabaseClient& client() const { return *m_client; }
    const QList<AuthGate::Phase>& phases() const { return m_phases; }

    SignedOutFlow* flow() const { return qobject_cast<SignedOutFlow*>(m_gate->currentPage()); }
    AuthFormPage* page() const { return flow() ? flow()->currentPage() : nullptr; }
    AppTextField* field(const char* name) const { return page()->findChild<AppTextField*>(QString::fromLatin1(name)); }
    void clickLink(const char* name) const { page()->findChild<QAbstractButton*>(QString::fromLatin1(name))->click(); }
    // The page's banner as the user sees it: "red: ..." or "green: ...", empty when none.
    QString banner() const
    {
        AuthBanner* shown = page() ? page()->frame()->banner() : nullptr;
        if (!shown) {
            return {};
        }
        return (qobject_cast<AuthErrorBanner*>(shown) ? QStringLiteral("red: ") : QStringLiteral("green: ")) +
               shown->message();
    }

private:
    std::unique_ptr<SupabaseClient> m_client;
    std::unique_ptr<UlmoraApp> m_window;
    AuthGate* m_gate = nullptr;
    QList<AuthGate::Phase> m_phases;
};

// `token` with its signature made with a key the back end never had, as a token kept from before
// the back end's secret changed is.
QString signedWithAnotherSecret(const QString& token)
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    const QByteArray signingInput = parts.value(0) + '.' + parts.value(1);
    const QByteArray signature =
        QMessageAuthenticationCode::hash(signingInput, QByteArrayLiteral("a secret this back end never had"),
                                         QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QString::fromLatin1(signingInput + '.' + signature);
}

// A session of a new user, as a client that signed in keeps it.
AuthSession sessionOfNewUser(const QString& tag)
{
    const auto client = LiveSignIn::clientOf(LiveSignIn::newUser(tag));
    return *client->auth().currentSession();
}

void keep(const SupabaseClientOptions& options, const AuthSession& session)
{
    SessionStore store(options.sessionStorageKey, options.preferencesFile, options.credentialStoreTimeout);
    awaitTask(store.save(jsonBytes(session.toJson())));
}

std::optional<QByteArray> keptSession(const SupabaseClientOptions& options)
{
    SessionStore store(options.sessionStorageKey, options.preferencesFile, options.credentialStoreTimeout);
    return awaitTask(store.load());
}

SupabaseClientOptions withShortRetryPauses(SupabaseClientOptions options)
{
    options.refreshRetryPauses = {std::chrono::milliseconds(200), std::chrono::seconds(1)};
    return options;
}

} // namespace

class TestGateThroughABadLineLive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A sign-up whose answer is lost after the back end made the account is sent again (by the
    // network layer, or by a second press after the line came back); the repeat finds the account
    // there. The page goes on as the first answer would have: to the workspace page where the back
    // end confirms at once, to the confirmation hint where it asks for confirmation. An address
    // that has an account with another password is still refused as existing.
    void signUpAfterALostAnswer_data()
    {
        QTest::addColumn<bool>("autoConfirm");
        QTest::addColumn<int>("lost"); // 0: answer dropped, 1: dropped and the line then down, 2: nothing lost
        QTest::addColumn<bool>("someoneElses");
        QTest::newRow("confirming, answer dropped") << false << 0 << false;
        QTest::newRow("auto-confirming, answer dropped") << true << 0 << false;
        QTest::newRow("confirming, line down after the answer, pressed again") << false << 1 << false;
        QTest::newRow("auto-confirming, line down after the answer, pressed again") << true << 1 << false;
        QTest::newRow("confirming, someone else's account") << false << 2 << true;
        QTest::newRow("auto-confirming, someone else's account") << true << 2 << true;
    }
    void signUpAfterALostAnswer()
    {
        QFETCH(bool, autoConfirm);
        QFETCH(int, lost);
        QFETCH(bool, someoneElses);
        FaultProxy proxy(QUrl(autoConfirm ? LiveClient::autoConfirmUrl() : LiveClient::options().url.toString()));
        GateWindow run(LiveClient::options(proxy.url()));
        QTRY_COMPARE_WITH_TIMEOUT(run.gate()->phase(), AuthGate::Phase::signedOut, kTimeout);
        run.clickLink("createAccountLink");
        QVERIFY(qobject_cast<CreateAccountScreen*>(run.page()));

        const QString email = someoneElses ? LiveSignIn::newUser(QStringLiteral("gate.taken"))
                                           : LiveClient::uniqueEmail(QStringLiteral("gate.lost-sign-up"));
        run.field("emailField")->setText(email);
        run.field("passwordField")->setText(QStringLiteral("my-own-pass-7"));
        if (lost == 0) {
            proxy.faultAnswers("POST /auth/v1/signup", 1, FaultProxy::AnswerFault::drop);
        } else if (lost == 1) {
            proxy.setLineDownAfterDrop(std::chrono::seconds(2));
            proxy.faultAnswers("POST /auth/v1/signup", 1, FaultProxy::AnswerFault::dropThenLineDown);
        }
        run.page()->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!run.page() || !run.page()->isBusy(), kTimeout);
        QCOMPARE(proxy.faultedAnswers(), lost == 2 ? 0 : 1);
        if (lost == 1) {
            QCOMPARE(run.banner(),
                     QStringLiteral("red: ") + QString::fromLatin1(RepositoryFailure::kNoConnectionMessage));
            QTRY_VERIFY_WITH_TIMEOUT(!proxy.isLineDown(), kTimeout);
            run.page()->submitButton()->click();
            QTRY_VERIFY_WITH_TIMEOUT(!run.page() || !run.page()->isBusy(), kTimeout);
        }

        if (someoneElses) {
            QCOMPARE(run.banner(),
                     QStringLiteral("red: ") + QString::fromUtf8(SupabaseAuthRepository::kExistingAccountMessage));
            QVERIFY(!run.client().auth().currentSession().has_value());
            QCOMPARE(run.gate()->phase(), AuthGate::Phase::signedOut);
        } else if (autoConfirm) {
            QTRY_COMPARE_WITH_TIMEOUT(run.gate()->phase(), AuthGate::Phase::needsWorkspace, kTimeout);
            QVERIFY(qobject_cast<CreateWorkspaceScreen*>(run.gate()->currentPage()));
            QCOMPARE(run.client().auth().currentUser()->email, std::optional<QString>(email));
        } else {
            QCOMPARE(run.banner(),
                     QStringLiteral("green: ") + QString::fromUtf8(CreateAccountScreen::kConfirmationHint));
            QVERIFY(qobject_cast<CreateAccountScreen*>(run.page()));
            QCOMPARE(run.gate()->phase(), AuthGate::Phase::signedOut);
            QVERIFY(!LiveClient::latestConfirmationLink(email).isEmpty());
        }
    }

    // A kept session whose access token the back end does not take (signed with another secret, as
    // after the back end's secret changed): the client refreshes once. Where the service refuses the
    // refresh token too, the kept session is removed and the sign-in page shows; where it still
    // takes it, the start goes on with the fresh token.
    void aKeptSessionTheBackEndNoLongerTakes_data()
    {
        QTest::addColumn<bool>("refreshTokenKnown");
        QTest::newRow("refresh token refused too") << false;
        QTest::newRow("refresh token still taken") << true;
    }
    void aKeptSessionTheBackEndNoLongerTakes()
    {
        QFETCH(bool, refreshTokenKnown);
        AuthSession session = sessionOfNewUser(QStringLiteral("gate.other-secret"));
        session.accessToken = signedWithAnotherSecret(session.accessToken);
        if (!refreshTokenKnown) {
            session.refreshToken = QStringLiteral("a-refresh-token-this-back-end-never-issued");
        }
        const SupabaseClientOptions options =
            LiveClient::options({}, QStringLiteral("other-secret-%1").arg(refreshTokenKnown));
        keep(options, session);

        GateWindow run(options);
        if (refreshTokenKnown) {
            QTRY_COMPARE_WITH_TIMEOUT(run.gate()->phase(), AuthGate::Phase::needsWorkspace, kTimeout);
            QCOMPARE(run.phases(),
                     (QList<AuthGate::Phase>{AuthGate::Phase::checkingWorkspace, AuthGate::Phase::needsWorkspace}));
            QVERIFY(run.client().auth().currentSession()->accessToken != session.accessToken);
            QVERIFY(keptSession(options).has_value());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(run.gate()->phase(), AuthGate::Phase::signedOut, kTimeout);
            QCOMPARE(run.phases(),
                     (QList<AuthGate::Phase>{AuthGate::Phase::checkingWorkspace, AuthGate::Phase::signedOut}));
            QVERIFY(qobject_cast<SignInScreen*>(run.page()));
            QVERIFY(!run.client().auth().currentSession().has_value());
            QVERIFY(!keptSession(options).has_value());
        }
    }

    // A start with a kept session while the line is down: the gate offers Retry (the session is
    // kept, whether its token still had time or needed the refresh that could not get through), and
    // Retry once the line is back opens the workspace page.
    void aStartWithoutALineOffersRetry_data()
    {
        QTest::addColumn<bool>("tokenExpired");
        QTest::newRow("token still good") << false;
        QTest::newRow("token run out") << true;
    }
    void aStartWithoutALineOffersRetry()
    {
        QFETCH(bool, tokenExpired);
        AuthSession session = sessionOfNewUser(QStringLiteral("gate.no-line"));
        if (tokenExpired) {
            session.expiresAt = QDateTime::currentSecsSinceEpoch() - 10;
        }
        FaultProxy proxy(LiveClient::options().url);
        SupabaseClientOptions options =
            withShortRetryPauses(LiveClient::options(proxy.url(), QStringLiteral("no-line-%1").arg(tokenExpired)));
        keep(options, session);
        proxy.lineDownFor(std::chrono::seconds(4));

        GateWindow run(options);
        QTRY_COMPARE_WITH_TIMEOUT(run.gate()->phase(), AuthGate::Phase::workspaceCheckError, kTimeout);
        QVERIFY(proxy.isLineDown());
        auto* error = qobject_cast<WorkspaceCheckErrorScreen*>(run.gate()->currentPage());
        QVERIFY(error);
        QCOMPARE(error->retryButton()->text(), QStringLiteral("Retry"));
        QCOMPARE(error->signOutButton()->fullText(), QStringLiteral("Sign out"));
        QVERIFY(run.client().auth().currentSession().has_value());
        QVERIFY(keptSession(options).has_value());

        QTRY_VERIFY_WITH_TIMEOUT(!proxy.isLineDown(), kTimeout);
        error->retryButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(run.gate()->phase(), AuthGate::Phase::needsWorkspace, kTimeout);
        QVERIFY(!run.phases().contains(AuthGate::Phase::signedOut));
        if (tokenExpired) {
            QVERIFY(run.client().auth().currentSession()->refreshToken != session.refreshToken);
        }
    }
};

QTEST_MAIN(TestGateThroughABadLineLive)
#include "live_test_gate_through_a_bad_line.moc"
