#include "platform/supabase/session_store.h"

#include <QCoro/QCoroTask>

#include "support/await_task.h"
#include <QFile>
#include <QTemporaryDir>

#include <QTest>

#include <chrono>

#include <sys/stat.h>

using namespace std::chrono_literals;

// Where no credential store answers (as on the test machines) the session goes to the preferences
// file, readable by its owner alone. Where one answers, the file never holds it.
class TestSessionStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savesLoadsAndClears()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs/Ulmora.ini"));
        const QString key = QStringLiteral("test-session-store-%1").arg(QCoreApplication::applicationPid());
        SessionStore store(key, file, 2000ms);

        QVERIFY(!awaitTask(store.load()).has_value());
        const QByteArray secret = R"({"access_token":"a.b.c","refresh_token":"r"})";
        awaitTask(store.save(secret));
        const auto loaded = awaitTask(store.load());
        QVERIFY(loaded.has_value());
        QCOMPARE(*loaded, secret);

        const bool inFile = QFile::exists(file) && QFile(file).size() > 0;
        qInfo("The session was kept in the %s.", inFile ? "preferences file" : "credential store");
        if (inFile) {
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
            QCOMPARE(info.st_mode & 0777, mode_t(0600));
        }

        // A second store over the same place (the next run) finds it.
        SessionStore nextRun(key, file, 2000ms);
        QCOMPARE(awaitTask(nextRun.load()).value_or(QByteArray()), secret);

        awaitTask(store.clear());
        QVERIFY(!awaitTask(nextRun.load()).has_value());
    }
};

QTEST_GUILESS_MAIN(TestSessionStore)
#include "test_session_store.moc"
