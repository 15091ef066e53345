#include "platform/supabase/auth_error.h"
#include "platform/supabase/supabase_client.h"
#include "production/repositories/auth_failure.h"
#include "production/repositories/state_error.h"
#include "production/repositories/tenancy_repository.h"
#include "production/supabase/lazy_repository.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/supabase_auth_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repository_factory.h"
#include "production/supabase/supabase_initializer.h"

#include "support/await_task.h"
#include "support/sample_failure.h"

#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// A contract no repository of the back end implements.
class UnboundRepository {
public:
    virtual ~UnboundRepository() = default;
};

enum class Thrown { backend, connection, state, mapper, ownFailure, nothing };

QCoro::Task<int> operation(Thrown what)
{
    switch (what) {
    case Thrown::backend:
        throw BackendError(QStringLiteral("42501"), QStringLiteral("permission denied for table units"));
    case Thrown::connection:
        throw ConnectionError("Connection refused");
    case Thrown::state:
        throw StateError(QStringLiteral("requires a signed-in user"));
    case Thrown::mapper:
        throw std::invalid_argument("Invalid TenancyState value: gone");
    case Thrown::ownFailure:
        throw SampleFailure(QStringLiteral("A failure of its own."));
    case Thrown::nothing:
        break;
    }
    co_return 7;
}

// What a guarded call ends with: the value, or the type and text of what it threw.
QString outcomeOf(Thrown what)
{
    try {
        return QString::number(awaitTask(guarded<SampleFailure>(&sampleFailureMessage, operation(what))));
    } catch (const SampleFailure& failure) {
        return QStringLiteral("failure: ") + failure.message();
    } catch (const StateError& error) {
        return QStringLiteral("state: ") + error.message();
    } catch (const std::invalid_argument& error) {
        return QStringLiteral("mapper: ") + QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        return QStringLiteral("other: ") + QString::fromUtf8(error.what());
    }
}

} // namespace

class TestRepositoryConventions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void guardedBlock_data()
    {
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("back-end error through the mapping")
            << int(Thrown::backend) << "failure: You don't have permission to do that in this workspace.";
        QTest::newRow("lost connection") << int(Thrown::connection)
                                         << "failure: No internet connection. Check your network and try again.";
        QTest::newRow("state error passes") << int(Thrown::state) << "state: requires a signed-in user";
        QTest::newRow("mapper error passes") << int(Thrown::mapper) << "mapper: Invalid TenancyState value: gone";
        QTest::newRow("own failure passes unchanged") << int(Thrown::ownFailure) << "failure: A failure of its own.";
        QTest::newRow("result") << int(Thrown::nothing) << "7";
    }
    void guardedBlock()
    {
        QFETCH(int, thrown);
        QTEST(outcomeOf(static_cast<Thrown>(thrown)), "outcome");
    }

    void authMessages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("existing") << "user_already_exists"
                                  << "An account with this email already exists. Try signing in instead.";
        QTest::newRow("credentials") << "invalid_credentials"
                                     << "Incorrect email or password.";
        QTest::newRow("weak") << "weak_password"
                              << "Password is too weak — use at least 6 characters.";
        QTest::newRow("unconfirmed") << "email_not_confirmed"
                                     << "Please confirm your email before signing in.";
        QTest::newRow("rate") << "over_email_send_rate_limit"
                              << "Too many attempts — please wait a moment and try again.";
        QTest::newRow("unlisted code: the service's message") << "same_password"
                                                              << "The service's own words.";
        QTest::newRow("no code") << ""
                                 << "The service's own words.";
        QTest::newRow("case-sensitive") << "Invalid_Credentials"
                                        << "The service's own words.";
    }
    void authMessages()
    {
        QFETCH(QString, code);
        const AuthError error(code, QStringLiteral("The service's own words."), 400);
        QTEST(SupabaseAuthRepository::messageFor(error), "sentence");
    }

    // A contract gets the back end's repository of it; a contract without one is a fault of the
    // program, said at once.
    void aContractGetsItsBackEndRepository()
    {
        QTemporaryDir dir;
        SupabaseClientOptions options;
        options.url = QUrl(QStringLiteral("http://127.0.0.1:9"));
        options.publishableKey = QStringLiteral("key");
        options.preferencesFile = dir.filePath(QStringLiteral("preferences.ini"));
        SupabaseClient client(options);
        const std::unique_ptr<TenancyRepository> tenancies = makeRepository<TenancyRepository>(client);
        QVERIFY(dynamic_cast<SupabaseTenancyRepository*>(tenancies.get()) != nullptr);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, makeRepository<UnboundRepository>(client));
    }

    void missingSettingsAreAStateError()
    {
        QVERIFY(!SupabaseInitializer::isInitialized());
        LazyRepository<AuthRepository> probe;
        QVERIFY(probe.get() == nullptr);

        SupabaseClientOptions options;
        options.url = QUrl(QStringLiteral("http://127.0.0.1:9"));
        try {
            awaitTask(SupabaseInitializer::ensureInitialized(options));
            QFAIL("started without a key");
        } catch (const StateError& error) {
            QVERIFY(error.message().startsWith(
                QStringLiteral("Supabase is not configured: SUPABASE_URL and/or SUPABASE_PUBLISHABLE_KEY were not "
                               "supplied at build time. ")));
            QVERIFY(error.message().contains(QStringLiteral("config/supabase.example.cmake")));
        }
        QVERIFY(!SupabaseInitializer::isInitialized());
        QVERIFY_THROWS_EXCEPTION(StateError, SupabaseInitializer::client());
        QVERIFY(probe.get() == nullptr);
    }
};

QTEST_GUILESS_MAIN(TestRepositoryConventions)
#include "test_repository_conventions.moc"
