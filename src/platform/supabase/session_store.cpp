#include "platform/supabase/session_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

namespace {

const QString kCredentialService = QStringLiteral("Ulmora");

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString settingsKey(const QString& key)
{
    return QStringLiteral("session/") + key;
}

} // namespace

SessionStore::SessionStore(QString key, QString preferencesFile, std::chrono::milliseconds credentialStoreTimeout,
                           QObject* parent)
    : QObject(parent)
    , m_key(std::move(key))
    , m_preferencesFile(std::move(preferencesFile))
    , m_timeout(credentialStoreTimeout)
{
}

QString SessionStore::defaultPreferencesFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ulmora"), QStringLiteral("Ulmora"))
        .fileName();
}

QCoro::Task<SessionStore::Outcome> SessionStore::runJob(QKeychain::Job* job)
{
    // The job is parented to the store, so one that never answers goes with it.
    job->setParent(this);
    job->setAutoDelete(false);
    job->setKey(m_key);
    auto finished = qCoro(job, &QKeychain::Job::finished, m_timeout);
    job->start();
    const auto result = co_await std::move(finished);
    if (!result) {
        m_credentialStoreAbsent = true;
        connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        co_return Outcome::unavailable;
    }
    job->deleteLater();
    switch (job->error()) {
    case QKeychain::NoError:
        co_return Outcome::done;
    case QKeychain::EntryNotFound:
        co_return Outcome::notFound;
    default:
        m_credentialStoreAbsent = true;
        co_return Outcome::unavailable;
    }
}

QCoro::Task<std::optional<QByteArray>> SessionStore::load()
{
    // A copy in the file is the newer one: every save that reaches the credential store removes it.
    if (std::optional<QByteArray> kept = readFile())
        co_return kept;
    if (!m_credentialStoreAbsent) {
        auto* job = new QKeychain::ReadPasswordJob(kCredentialService);
        QPointer<QKeychain::ReadPasswordJob> guard(job); // deleted later, not before we read it
        const Outcome outcome = co_await runJob(job);
        if (outcome == Outcome::done && guard)
            co_return guard->binaryData();
    }
    co_return std::nullopt;
}

QCoro::Task<void> SessionStore::save(QByteArray session)
{
    if (!m_credentialStoreAbsent) {
        auto* job = new QKeychain::WritePasswordJob(kCredentialService);
        job->setBinaryData(session);
        const Outcome outcome = co_await runJob(job);
        if (outcome == Outcome::done) {
            removeFromFile();
            co_return;
        }
    }
    writeFile(session);
}

QCoro::Task<void> SessionStore::clear()
{
    if (!m_credentialStoreAbsent) {
        auto* job = new QKeychain::DeletePasswordJob(kCredentialService);
        co_await runJob(job);
    }
    removeFromFile();
}

std::optional<QByteArray> SessionStore::readFile() const
{
    if (!QFileInfo::exists(m_preferencesFile))
        return std::nullopt;
    QSettings settings(m_preferencesFile, QSettings::IniFormat);
    const QVariant value = settings.value(settingsKey(m_key));
    if (!value.isValid())
        return std::nullopt;
    return QByteArray::fromBase64(value.toByteArray());
}

void SessionStore::writeFile(const QByteArray& session) const
{
    // Create the file owner-only before anything is written to it; the settings writer keeps the
    // permissions of the file it replaces.
    QDir().mkpath(QFileInfo(m_preferencesFile).absolutePath());
    if (!QFileInfo::exists(m_preferencesFile)) {
        QFile file(m_preferencesFile);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    QFile::setPermissions(m_preferencesFile, kOwnerOnly);
    {
        QSettings settings(m_preferencesFile, QSettings::IniFormat);
        settings.setValue(settingsKey(m_key), session.toBase64());
        settings.sync();
    }
    QFile::setPermissions(m_preferencesFile, kOwnerOnly);
}

void SessionStore::removeFromFile() const
{
    if (!QFileInfo::exists(m_preferencesFile))
        return;
    QSettings settings(m_preferencesFile, QSettings::IniFormat);
    if (!settings.contains(settingsKey(m_key)))
        return;
    settings.remove(settingsKey(m_key));
    settings.sync();
}
