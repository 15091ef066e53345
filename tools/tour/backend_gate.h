#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include <memory>

class QTcpSocket;

// A pass-through in front of the back end's HTTP service. The tour's client talks to the back end
// through it, so that a page can be shown while its answers are held back (its loading state) or
// while the back end cannot be reached (its load error), which the back end itself cannot do on
// demand. It also counts the requests that have not been answered yet, so the tour knows when a
// page has finished loading.
class BackendGate : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        pass,   // every byte goes through
        hold,   // requests wait in the gate until the mode changes
        refuse, // every connection is closed as soon as it sends anything
    };

    explicit BackendGate(QUrl upstream, QObject* parent = nullptr);
    ~BackendGate() override;

    // Where the client reaches the back end through the gate.
    QUrl url() const;

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }

    // Requests sent to the back end whose answer has not fully come back.
    int requestsInFlight() const;
    // Requests waiting in the gate while it holds.
    int heldRequests() const;

private:
    struct Connection;

    void accept();
    void fromClient(Connection& connection);
    void fromUpstream(Connection& connection);
    void forwardHeld(Connection& connection);
    void drop(Connection* connection, bool gracefully = false);

    QUrl m_upstream;
    QTcpServer m_server;
    Mode m_mode = Mode::pass;
    QList<Connection*> m_connections;
};
