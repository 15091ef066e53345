#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One program per profile. Two programs on one profile would share its stored session, and the
// refresh of one would end the other's: the second start hands over to the running one, which
// comes to the front, and exits.
//
// The profile's lock file says which process runs it (a lock left by a process that is gone is
// taken over); the running one listens on a local socket named after the profile, where a later
// start asks it to come forward.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `profileFolder` holds the profile's preferences and stored session.
    explicit SingleInstance(QString profileFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process now runs the profile; false when another one does, which has been
    // asked to come forward (as far as it still answers).
    bool claim();

    // The local socket's name for the profile: the same for every start on it, and another for
    // every other profile or user.
    static QString serverName(const QString& profileFolder);

Q_SIGNALS:
    // A later start on this profile asked this program to come forward.
    void activationRequested();

private:
    void askRunningToComeForward() const;
    void listen();

    QString m_profileFolder;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
};
