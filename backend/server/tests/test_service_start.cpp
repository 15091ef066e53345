// Starting the service (scripts/backend and the test fixture share the helpers of
// scripts/lib/local_cluster.sh) returns only once the service answers, and never takes the address
// that a previous run left in the output for this run's.
#include <httplib.h>

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int kStalePort = 9; // nothing listens there

const char* kStart = R"(
set -euo pipefail
lib=$(dirname "$1")
source "$lib/common.sh"
source "$lib/local_cluster.sh"
ulmora_launch_service "$2/server.out" "$2/server.log" env ASAN_OPTIONS=detect_leaks=0 "$3" --port 0 \
    --db "host=$2 port=1 dbname=none" --jwt-secret-file "$2/jwt_secret" --publishable-key key
port=$(ulmora_wait_for_server "$2/server.out" "$ulmora_service_pid") || { cat "$2/server.log" >&2; exit 1; }
echo "$port $ulmora_service_pid"
)";

bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

class TestServiceStart : public QObject {
    Q_OBJECT

private slots:
    void startReturnsOnceTheServiceAnswers()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.filePath("server.out"),
                          "ulmora-backend listening on http://127.0.0.1:" + QByteArray::number(kStalePort) + "\n"));
        QVERIFY(writeFile(dir.filePath("jwt_secret"), "a secret of the test, of at least 32 characters\n"));

        QProcess start;
        start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        start.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"), QString::fromLatin1(kStart), QStringLiteral("start"),
                     QStringLiteral(ULMORA_BACKEND_FIXTURE), dir.path(), QStringLiteral(ULMORA_BACKEND_BINARY)});
        QVERIFY(start.waitForFinished(60000));
        QCOMPARE(start.exitCode(), 0);
        const QStringList started = QString::fromUtf8(start.readAllStandardOutput()).split(' ');
        QCOMPARE(started.size(), 2);
        const int port = started[0].toInt();
        const pid_t pid = started[1].trimmed().toInt();
        QVERIFY(pid > 0);
        auto stop = qScopeGuard([pid] { ::kill(pid, SIGTERM); });

        QVERIFY(port != kStalePort);
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(1);
        const auto page = client.Get("/local/v1/confirmed");
        QVERIFY(page);
        QCOMPARE(page->status, 200);

        // Started without a mailbox token, the mailbox stays shut even to the publishable key.
        const auto mail = client.Get("/local/v1/mail?to=a%40example.test", {{"apikey", "key"}});
        QVERIFY(mail);
        QCOMPARE(mail->status, 403);
    }
};

QTEST_GUILESS_MAIN(TestServiceStart)
#include "test_service_start.moc"
