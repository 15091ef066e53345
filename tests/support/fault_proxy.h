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

// A pass-through HTTP proxy in front of the local back end that plays a bad line: the program's
// client, pointed at it, talks to the real back end, but a test can
//   * hold a request back before it reaches the back end, for as long as it needs (to close a page
//     while its read is under way), and then let it go;
//   * let the back end do the work of a request and lose its answer: the connection is closed
//     before any of the answer reaches the client (the client library then sends the request
//     again by itself), or mid-answer, after its head (it does not);
//   * let the back end do the work and hold its answer until it is let go.
// Requests are told by their request line ("POST /rest/v1/rpc/create_other_charge HTTP/1.1").
class FaultProxy : public QObject {
public:
    enum class AnswerFault {
        drop, // the connection closes before the answer's first byte
        cut,  // the connection closes after the answer's head and the first byte of its body
        hold, // the answer waits for release()
    };

    explicit FaultProxy(const QUrl& upstream, QObject* parent = nullptr);
    ~FaultProxy() override;

    // The address to give the client (http://127.0.0.1:port).
    QString url() const;

    // Lets `count` requests from now on through and holds the one after them.
    void holdAfter(int count);
    // Holds the first request from now on whose request line contains `part`.
    void holdFirstMatching(const QByteArray& part);
    // A request, or an answer, is held now.
    bool isHolding() const;
    // Sends what is held and everything queued behind it on; holds nothing more.
    void release();

    // The next `times` requests whose request line contains `part` go to the back end, which does
    // their work; their answers meet `fault`. A resend of the same request counts as the next one.
    void faultAnswers(const QByteArray& part, int times = 1, AnswerFault fault = AnswerFault::drop);
    // Answers that have met their fault since the start (a held one once it is held).
    int faultedAnswers() const { return m_faulted; }

    // The request lines ("GET /rest/v1/units?select=... HTTP/1.1") that reached the proxy since the
    // last call, in order of arrival.
    QList<QByteArray> takeRequestLines() { return std::exchange(m_requestLines, {}); }

private:
    struct Pair;

    void accept();
    void fromClient(Pair& pair);
    void fromUpstream(Pair& pair);
    void forwardQueued(Pair& pair);
    void drop(Pair* pair);

    QUrl m_upstream;
    QTcpServer m_server;
    std::vector<std::unique_ptr<Pair>> m_pairs;
    QList<QByteArray> m_requestLines;
    int m_passBeforeHold = -1; // requests still to let through before holding; -1: hold nothing
    QByteArray m_holdMatch;
    Pair* m_holding = nullptr;
    QByteArray m_faultMatch;
    int m_faultsLeft = 0;
    AnswerFault m_fault = AnswerFault::drop;
    int m_faulted = 0;
};
