// The log file: lines with their time, level and category, rotation within its limits, secrets
// hidden, and a caught failure logged with its cause and the sentence shown for it.
#include "platform/clock/clock.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/diagnostics/diagnostics_log.h"
#include "platform/diagnostics/log_categories.h"
#include "platform/diagnostics/log_redaction.h"
#include "platform/ui/failure_message.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

QString contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

class KnownFailure : public std::runtime_error, public TracedFailure {
public:
    KnownFailure(const char* sentence, QString cause)
        : std::runtime_error(sentence)
        , m_cause(std::move(cause))
    {
    }
    QString cause() const override { return m_cause; }

private:
    QString m_cause;
};

// A failure a page knows by type, as the repositories' failures are.
class PageFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace

Q_DECLARE_METATYPE(std::exception_ptr)

class TestDiagnosticsLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_path = QDir(m_folder.path()).filePath(QString::fromLatin1(DiagnosticsLog::kFileName));
    }
    void cleanup()
    {
        DiagnosticsLog::uninstall();
        for (const QString& name : QDir(m_folder.path()).entryList(QDir::Files))
            QFile::remove(QDir(m_folder.path()).filePath(name));
    }

    void aLineHasItsTimeLevelAndCategory()
    {
        const ClockOverride clock =
            ClockOverride::frozenAt(QDateTime(QDate(2026, 12, 17), QTime(18, 5, 1, 250), Qt::UTC).toLocalTime());
        QVERIFY(DiagnosticsLog::install(m_folder.path()));
        qCInfo(ulmoraBackend, "POST /rest/v1/payments: answered %d", 409);
        qCWarning(ulmoraFailures, "two\nlines");
        qCDebug(ulmoraBackend, "below the categories' level");
        DiagnosticsLog::uninstall();
        qCWarning(ulmoraFailures, "after the log was closed");

        QCOMPARE(contentOf(m_path), QStringLiteral("2026-12-17T18:05:01.250Z I ulmora.backend: POST /rest/v1/payments: "
                                                   "answered 409\n"
                                                   "2026-12-17T18:05:01.250Z W ulmora.failures: two\n    lines\n"));
    }

    void theLogRotatesWithinItsLimits()
    {
        const DiagnosticsLog::Limits limits{1000, 3};
        QVERIFY(DiagnosticsLog::install(m_folder.path(), limits));
        for (int line = 1; line <= 200; ++line)
            qCInfo(ulmoraApp, "line %03d", line);
        DiagnosticsLog::uninstall();

        const QDir folder(m_folder.path());
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
                 QStringList(
                     {QStringLiteral("ulmora.1.log"), QStringLiteral("ulmora.2.log"), QStringLiteral("ulmora.log")}));
        QString joined;
        for (const QString& name :
             {QStringLiteral("ulmora.2.log"), QStringLiteral("ulmora.1.log"), QStringLiteral("ulmora.log")}) {
            QVERIFY2(QFileInfo(folder.filePath(name)).size() <= limits.fileBytes, qPrintable(name));
            joined += contentOf(folder.filePath(name));
        }
        // The files, oldest first, hold the latest lines without a gap, up to the last one.
        const QStringList lines = joined.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 20);
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const int expected = 200 - int(lines.size()) + 1 + int(index);
            QVERIFY2(lines[index].endsWith(QStringLiteral("line %1").arg(expected, 3, 10, QLatin1Char('0'))),
                     qPrintable(lines[index]));
        }
    }

    void aFolderThatCannotBeWrittenLeavesTheProgramWithoutItsLog()
    {
        QFile blocker(QDir(m_folder.path()).filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!DiagnosticsLog::install(blocker.fileName() + QStringLiteral("/logs")));
        QVERIFY(DiagnosticsLog::install(m_folder.path()));
    }

    void secretsAreHidden_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("logged");
        QTest::newRow("token") << "session eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.c2lnbmF0dXJl refreshed"
                               << "session <token> refreshed";
        QTest::newRow("bearer") << "Authorization: Bearer abc.def-123"
                                << "Authorization: Bearer <hidden>";
        QTest::newRow("json field") << R"({"refresh_token":"k2j3h4","expires_in":3600})"
                                    << R"({"refresh_token":"<hidden>","expires_in":3600})";
        QTest::newRow("query value") << "grant_type=password&password=hunter2&x=1"
                                     << "grant_type=password&password=<hidden>&x=1";
        QTest::newRow("key") << "apikey: sb_publishable_Xy7"
                             << "apikey: <hidden>";
        QTest::newRow("e-mail") << "no account for asha.verma+1@example.co.in"
                                << "no account for <e-mail>";
        QTest::newRow("json with blanks") << R"({"email": "x", "password": "correct horse"})"
                                          << R"({"email": "x", "password": "<hidden>"})";
        QTest::newRow("reset code") << R"({"type":"recovery","token":"482913"})"
                                    << R"({"type":"recovery","token":"<hidden>"})";
        QTest::newRow("code given") << "code=4f1e9a&state=x"
                                    << "code=<hidden>&state=x";
        QTest::newRow("code stated") << "the code: 482913 was refused"
                                     << "the code: <hidden> was refused";
        QTest::newRow("secret key") << "service_role_key=sb_secret_k7 client_secret=abc"
                                    << "service_role_key=<hidden> client_secret=<hidden>";
        // A name that a sentence goes on after is no secret: the words stay.
        QTest::newRow("a request's path") << "POST /auth/v1/token: answered 400"
                                          << "POST /auth/v1/token: answered 400";
        QTest::newRow("no answer") << "POST /auth/v1/token: no answer (RemoteHostClosedError)"
                                   << "POST /auth/v1/token: no answer (RemoteHostClosedError)";
        QTest::newRow("a caught failure")
            << "Resetting the password: That code is invalid or has expired. (cause: otp_expired: Token has "
               "expired or is invalid)"
            << "Resetting the password: That code is invalid or has expired. (cause: otp_expired: Token has "
               "expired or is invalid)";
        QTest::newRow("the service's words")
            << "The session's refresh failed: refresh_token_not_found: Invalid Refresh Token: Refresh Token Not Found"
            << "The session's refresh failed: refresh_token_not_found: Invalid Refresh Token: Refresh Token Not Found";
        QTest::newRow("an error code stays") << R"(error_code=otp_expired "error_code":"otp_expired")"
                                             << R"(error_code=otp_expired "error_code":"otp_expired")";
        QTest::newRow("e-mail in a sentence") << "Signing in: no account for owner@example.com, try again"
                                              << "Signing in: no account for <e-mail>, try again";
        QTest::newRow("ids and amounts stay")
            << "tenancy 3f2a9c1e-7b4d-4e2a-9f0c-1d2e3f4a5b6c: 23514 amount 1200050 over the bound"
            << "tenancy 3f2a9c1e-7b4d-4e2a-9f0c-1d2e3f4a5b6c: 23514 amount 1200050 over the bound";
    }
    void secretsAreHidden()
    {
        QFETCH(QString, line);
        QFETCH(QString, logged);
        QCOMPARE(redactedForLog(line), logged);
    }

    void aSecretNeverReachesTheFile()
    {
        QVERIFY(DiagnosticsLog::install(m_folder.path()));
        qCWarning(ulmoraBackend, "refresh with refresh_token=k2j3h4 for owner@example.com");
        DiagnosticsLog::uninstall();
        const QString content = contentOf(m_path);
        QVERIFY2(!content.contains(QStringLiteral("k2j3h4")) && !content.contains(QStringLiteral("owner@")),
                 qPrintable(content));
    }

    void aCaughtFailureIsDescribed_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("described");
        QTest::newRow("exception") << std::make_exception_ptr(std::runtime_error("row mapper: no id"))
                                   << "row mapper: no id";
        QTest::newRow("with its cause") << std::make_exception_ptr(KnownFailure("Couldn't load this settlement.",
                                                                                "P0001: tenancy is not active"))
                                        << "Couldn't load this settlement. (cause: P0001: tenancy is not active)";
        QTest::newRow("not an exception")
            << std::make_exception_ptr(42) << "a failure of a type that is not an exception";
        QTest::newRow("none") << std::exception_ptr() << "no failure";
    }
    void aCaughtFailureIsDescribed()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, described);
        QCOMPARE(describeFailure(failure), described);
    }

    void aFailureAPageShowsIsLoggedWithTheSentenceShown()
    {
        QVERIFY(DiagnosticsLog::install(m_folder.path()));
        QString shown;
        try {
            throw KnownFailure("unused", "PGRST116: 0 rows");
        } catch (...) {
            shown = failureMessageOr<PageFailure>(std::current_exception(), QStringLiteral("Something went wrong."));
        }
        try {
            throw std::logic_error("no tenancy");
        } catch (...) {
            logCaught("Reading a payment's details");
        }
        DiagnosticsLog::uninstall();

        QCOMPARE(shown, QStringLiteral("Something went wrong."));
        const QString content = contentOf(m_path);
        QVERIFY2(content.contains(QStringLiteral(
                     R"(W ulmora.failures: Shown "Something went wrong." for: unused (cause: PGRST116: 0 rows))")),
                 qPrintable(content));
        QVERIFY2(content.contains(QStringLiteral("W ulmora.failures: Reading a payment's details: no tenancy")),
                 qPrintable(content));
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestDiagnosticsLog)
#include "test_diagnostics_log.moc"
