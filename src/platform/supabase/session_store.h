#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace QKeychain {
class Job;
}

// Keeps the signed-in session between runs. The session is a secret, so it goes to the operating
// system's credential store; only where no credential store answers (a headless machine, the tests)
// is it written to the preferences file, which is then readable by its owner alone. A credential
// store that does not answer within the timeout counts as absent for the rest of the process.
class SessionStore : public QObject {
    Q_OBJECT
public:
    // `key` names the entry in both places; `preferencesFile` is the INI file of the fallback.
    SessionStore(QString key, QString preferencesFile, std::chrono::milliseconds credentialStoreTimeout,
                 QObject* parent = nullptr);

    QCoro::Task<std::optional<QByteArray>> load();
    QCoro::Task<void> save(QByteArray session);
    QCoro::Task<void> clear();

    // The preferences file of this process's user, where the fallback keeps the session.
    static QString defaultPreferencesFile();

private:
    enum class Outcome { done, notFound, unavailable };
    QCoro::Task<Outcome> runJob(QKeychain::Job* job);

    std::optional<QByteArray> readFile() const;
    void writeFile(const QByteArray& session) const;
    void removeFromFile() const;

    QString m_key;
    QString m_preferencesFile;
    std::chrono::milliseconds m_timeout;
    bool m_credentialStoreAbsent = false;
};
