#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

constexpr int kAskTimeoutMs = 2000;
const QByteArray kComeForward = QByteArrayLiteral("come-forward\n");

QString lockFileOf(const QString& profileFolder)
{
    return QDir(profileFolder).filePath(QStringLiteral("ulmora.lock"));
}

} // namespace

SingleInstance::SingleInstance(QString profileFolder, QObject* parent)
    : QObject(parent)
    , m_profileFolder(QDir(profileFolder).absolutePath())
    , m_lock(lockFileOf(m_profileFolder))
{
    // The lock is held for as long as the program runs: it never goes stale by its age, only when
    // the process that holds it is gone.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& profileFolder)
{
    const QByteArray profile = QDir(profileFolder).absolutePath().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(profile, QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("ulmora-") + QString::fromLatin1(digest);
}

bool SingleInstance::claim()
{
    if (m_server)
        return true;
    QDir().mkpath(m_profileFolder);
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError) {
            askRunningToComeForward();
            return false;
        }
        // A profile folder that cannot hold the lock (read-only, full) leaves nothing to share a
        // session through with another start: the program runs.
    }
    listen();
    return true;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(m_profileFolder);
    // The socket of a program that ended without closing it is left behind; the lock says it is
    // no longer in use.
    QLocalServer::removeServer(name);
    m_server->listen(name);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == kComeForward)
                    emit activationRequested();
                socket->disconnectFromServer();
            });
        }
    });
}

void SingleInstance::askRunningToComeForward() const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_profileFolder));
    if (!socket.waitForConnected(kAskTimeoutMs))
        return;
    socket.write(kComeForward);
    socket.waitForBytesWritten(kAskTimeoutMs);
    // What was written is read by the running program after this start has gone.
    socket.disconnectFromServer();
}
