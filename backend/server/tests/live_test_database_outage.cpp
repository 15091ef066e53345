// A database that goes away: the service answers 503 in the hosted shape, keeps serving, and
// works again once the database is back (its pooled connections are replaced). Runs on a back
// end of its own, so the shared one of the other tests is never interrupted.
#include "service_fixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace servicetest;

namespace {

const QString kEnvFile = QStringLiteral(ULMORA_PRIVATE_BACKEND_DIR "/outage/env");

bool fixture(const QString& command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Reuse the prepared cluster of the shared back end instead of preparing another.
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ULMORA_TEST_TEMPLATE_DIR"),
                       QFileInfo(qEnvironmentVariable("ULMORA_TEST_BACKEND_ENV")).absolutePath());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("bash"),
                  {QStringLiteral(ULMORA_BACKEND_FIXTURE), command, QStringLiteral(ULMORA_BACKEND_BINARY), kEnvFile});
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

std::string envValue(const std::string& key)
{
    QFile file(kEnvFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QString::fromStdString(key) + '='))
            return line.mid(static_cast<qsizetype>(key.size()) + 1).toStdString();
    }
    return {};
}

} // namespace

class LiveTestDatabaseOutage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(fixture(QStringLiteral("start"))); }
    void cleanupTestCase() { fixture(QStringLiteral("stop")); }

    void answers503AndRecovers()
    {
        httplib::Client client(envValue("SUPABASE_URL"));
        const httplib::Headers headers{{"apikey", envValue("SUPABASE_PUBLISHABLE_KEY")}};
        const auto before =
            client.Post("/auth/v1/recover", headers, R"({"email":"a@example.test"})", "application/json");
        QVERIFY(before);
        QCOMPARE(before->status, 200);

        QVERIFY(fixture(QStringLiteral("pause-database")));
        for (int i = 0; i < 3; ++i) {
            const auto down = client.Get("/rest/v1/profiles?select=id", headers);
            QVERIFY(down);
            QCOMPARE(down->status, 503);
            const auto body = nlohmann::json::parse(down->body);
            QVERIFY(body.contains("code") && body.contains("message") && body.contains("hint"));
            const auto auth = client.Post("/auth/v1/token?grant_type=password", headers,
                                          R"({"email":"a@example.test","password":"secret1"})", "application/json");
            QCOMPARE(auth->status, 503);
        }

        QVERIFY(fixture(QStringLiteral("resume-database")));
        const auto back = client.Get("/rest/v1/profiles?select=id", headers);
        QVERIFY(back);
        QCOMPARE(back->status, 401); // anon may not read profiles: the permission rules answer again
        const auto signIn = client.Post("/auth/v1/token?grant_type=password", headers,
                                        R"({"email":"a@example.test","password":"secret1"})", "application/json");
        QCOMPARE(signIn->status, 400); // no such account: the auth service answers again
    }
};

QTEST_GUILESS_MAIN(LiveTestDatabaseOutage)
#include "live_test_database_outage.moc"
