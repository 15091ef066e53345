#include "support/capped_service.h"

#include "support/local_backend.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <stdexcept>

CappedService::CappedService(int maxRows, int poolSize, const QString& logFile, const QStringList& flags)
    : m_maxRows(maxRows)
    , m_process(std::make_unique<QProcess>())
{
    const QString binary = LocalBackend::value(QStringLiteral("SERVICE_BINARY"));
    const QString secretFile = LocalBackend::value(QStringLiteral("JWT_SECRET_FILE"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    m_process->setProcessEnvironment(environment);
    if (logFile.isEmpty())
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        m_process->setStandardErrorFile(logFile);
    QStringList arguments{QStringLiteral("--port"),
                          QStringLiteral("0"),
                          QStringLiteral("--db"),
                          LocalBackend::value(QStringLiteral("SERVICE_DATABASE")),
                          QStringLiteral("--jwt-secret-file"),
                          secretFile,
                          QStringLiteral("--publishable-key"),
                          LocalBackend::publishableKey(),
                          QStringLiteral("--mail-dir"),
                          QFileInfo(secretFile).absolutePath() + QStringLiteral("/mail")};
    // The flags every service of the back end runs with (the token issuer, the limits set for tests).
    arguments += LocalBackend::value(QStringLiteral("SERVICE_FLAGS")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    arguments += {QStringLiteral("--pool-size"), QString::number(poolSize), QStringLiteral("--max-rows"),
                  QString::number(maxRows)};
    arguments += flags;
    m_process->start(binary, arguments);
    if (!m_process->waitForStarted())
        throw std::runtime_error("The capped service did not start.");
    static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:[0-9]+)"));
    QByteArray output;
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (!m_process->waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
            break;
        output += m_process->readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_url = match.captured(1);
            return;
        }
    }
    m_process->kill();
    m_process->waitForFinished();
    throw std::runtime_error("The capped service did not say where it listens.");
}

CappedService::~CappedService()
{
    m_process->terminate();
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished();
    }
}
