#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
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
//   * let the back end do the work and hold its answer until it is let go;
//   * let the back end do the work, lose its answer and then stay down a while, so that the client
//     library's own resend of the request meets a refused connection;
//   * let the back end do the work and answer in its place as a gateway whose upstream was slow
//     (502, 503 or 504);
//   * go down for a while: open connections break and new ones are refused.
// Requests are told by their request line ("POST /rest/v1/rpc/create_other_charge HTTP/1.1").
class FaultProxy : public QObject {
public:
    enum class AnswerFault {
        drop,               // the connection closes before the answer's first byte
        cut,                // the connection closes after the answer's head and the first byte of its body
        hold,               // the answer waits for release()
        dropThenLineDown,   // as drop, and the line then stays down (lineDownFor) for the set time
        badGateway,         // the answer is replaced by "502 Bad Gateway"
        serviceUnavailable, // ... by "503 Service Unavailable"
        gatewayTimeout,     // ... by "504 Gateway Time-out"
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
    // How long the line stays down after an answer met dropThenLineDown; 3 s unless told.
    void setLineDownAfterDrop(std::chrono::milliseconds duration) { m_lineDownAfterDrop = duration; }

    // The line goes down now: every open connection breaks and new ones are refused until
    // `duration` has passed (then it is up again on the same address).
    void lineDownFor(std::chrono::milliseconds duration);
    bool isLineDown() const { return !m_server.isListening(); }

    // A request that reached the proxy: its request line ("GET /rest/v1/units?select=... HTTP/1.1")
    // and its body (empty when it has none).
    struct Request {
        QByteArray line;
        QByteArray body;
    };
    // The requests that reached the proxy since the last call, in order of arrival.
    QList<Request> takeRequests() { return std::exchange(m_requests, {}); }
    // Their request lines alone.
    QList<QByteArray> takeRequestLines();

private:
    struct Pair;

    void accept();
    void fromClient(Pair& pair);
    void fromUpstream(Pair& pair);
    void forwardQueued(Pair& pair);
    void drop(Pair* pair);
    void dropLater(Pair* pair);

    QUrl m_upstream;
    QTcpServer m_server;
    quint16 m_port = 0;
    std::chrono::milliseconds m_lineDownAfterDrop{3000};
    int m_lineDowns = 0; // to tell a line that came up again from one that went down once more
    std::vector<std::unique_ptr<Pair>> m_pairs;
    QList<Request> m_requests;
    int m_passBeforeHold = -1; // requests still to let through before holding; -1: hold nothing
    QByteArray m_holdMatch;
    Pair* m_holding = nullptr;
    QByteArray m_faultMatch;
    int m_faultsLeft = 0;
    AnswerFault m_fault = AnswerFault::drop;
    int m_faulted = 0;
};
