#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <memory>
#include <utility>
#include <vector>

class QTcpSocket;

// A pass-through HTTP proxy in front of the local back end that can hold one request back: the
// program's client, pointed at it, talks to the real back end, but a test can keep a request in
// flight for as long as it needs (to close a page while its read is under way) and then let it go.
class HoldingProxy : public QObject {
public:
    explicit HoldingProxy(const QUrl& upstream, QObject* parent = nullptr);
    ~HoldingProxy() override;

    // The address to give the client (http://127.0.0.1:port).
    QString url() const;

    // Lets `count` requests from now on through and holds the one after them.
    void holdAfter(int count);
    // Holds the first request from now on whose request line (method and path) contains `part`.
    void holdFirstMatching(const QByteArray& part);
    // A request is held now.
    bool isHolding() const;
    // Sends the held request and everything queued behind it on; holds nothing more.
    void release();

    // The request lines ("GET /rest/v1/units?select=... HTTP/1.1") that reached the proxy since the
    // last call, in order of arrival.
    QList<QByteArray> takeRequestLines() { return std::exchange(m_requestLines, {}); }

private:
    struct Pair;

    void accept();
    void fromClient(Pair& pair);
    void forwardQueued(Pair& pair);
    void drop(Pair* pair);

    QUrl m_upstream;
    QTcpServer m_server;
    std::vector<std::unique_ptr<Pair>> m_pairs;
    QList<QByteArray> m_requestLines;
    int m_passBeforeHold = -1; // requests still to let through before holding; -1: hold nothing
    QByteArray m_holdMatch;
    Pair* m_holding = nullptr;
};
