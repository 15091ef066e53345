#include "support/live_client.h"

#include "platform/supabase/http_transport.h"
#include "platform/supabase/url_query.h"
#include "support/await_task.h"
#include "support/local_backend.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <stdexcept>

namespace {

QTemporaryDir& storageFolder()
{
    static QTemporaryDir folder;
    return folder;
}

QString fresh()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(12);
}

HttpResponse get(const QUrl& url, const QByteArray& authorization = {})
{
    HttpTransport transport(std::chrono::seconds(30));
    HttpRequest request;
    request.url = url;
    request.setHeader("apikey", LocalBackend::publishableKey().toUtf8());
    if (!authorization.isEmpty())
        request.setHeader("Authorization", authorization);
    return awaitTask(transport.send(std::move(request)));
}

// The mailbox opens to the machine's mailbox token, kept in a file of the run's back end.
QByteArray mailboxAuthorization()
{
    QFile file(LocalBackend::value(QStringLiteral("MAILBOX_TOKEN_FILE")));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("The local mailbox token cannot be read.");
    return "Bearer " + file.readAll().trimmed();
}

QString newestField(const QString& address, const char* field)
{
    const Json mail = LiveClient::mailTo(address);
    for (const Json& message : mail) {
        if (const auto value = jsonStringMember(message, field))
            return *value;
    }
    return {};
}

} // namespace

namespace LiveClient {

SupabaseClientOptions options(const QString& url, const QString& storageName)
{
    SupabaseClientOptions options;
    options.url = QUrl(url.isEmpty() ? LocalBackend::url() : url);
    options.publishableKey = LocalBackend::publishableKey();
    options.sessionStorageKey = QStringLiteral("ulmora-test-%1-%2")
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(storageName.isEmpty() ? fresh() : storageName);
    options.preferencesFile = storageFolder().filePath(QStringLiteral("preferences.ini"));
    options.credentialStoreTimeout = std::chrono::milliseconds(1500);
    return options;
}

QString autoConfirmUrl()
{
    return LocalBackend::value(QStringLiteral("SUPABASE_URL_AUTO_CONFIRM"));
}

QString shortTokenUrl()
{
    return LocalBackend::value(QStringLiteral("SUPABASE_URL_SHORT_TOKEN"));
}

QString uniqueEmail(const QString& tag)
{
    return QStringLiteral("%1-%2@example.test").arg(tag, fresh());
}

Json mailTo(const QString& address)
{
    const QString mailbox = LocalBackend::value(QStringLiteral("MAILBOX_URL"));
    const HttpResponse response =
        get(QUrl::fromEncoded(mailbox.toUtf8() + "?to=" + percentEncoded(address), QUrl::StrictMode),
            mailboxAuthorization());
    if (!response.isSuccess())
        throw std::runtime_error("The local mailbox did not answer.");
    return parseJsonBytes(response.body);
}

QString latestRecoveryCode(const QString& address)
{
    return newestField(address, "code");
}

QString latestConfirmationLink(const QString& address)
{
    return newestField(address, "link");
}

int httpGet(const QString& url)
{
    return get(QUrl(url)).status;
}

} // namespace LiveClient

void LiveClient::runSql(const QString& sql, const QList<std::pair<QString, QString>>& variables,
                        std::chrono::milliseconds timeout)
{
    QStringList arguments{QStringLiteral("-X"), QStringLiteral("-q"),
                          QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                          QStringLiteral("-d"), LocalBackend::databaseUrl()};
    for (const auto& [name, value] : variables)
        arguments << QStringLiteral("-v") << name + QLatin1Char('=') + value;
    QProcess psql;
    psql.start(QStringLiteral("psql"), arguments);
    if (!psql.waitForStarted())
        throw std::runtime_error("psql did not start.");
    psql.write(sql.toUtf8());
    psql.closeWriteChannel();
    if (!psql.waitForFinished(int(timeout.count())) || psql.exitStatus() != QProcess::NormalExit ||
        psql.exitCode() != 0)
        throw std::runtime_error("psql failed: " + psql.readAllStandardError().toStdString());
}
