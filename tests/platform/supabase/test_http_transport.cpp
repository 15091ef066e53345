// The transport hands back every answer's body whole and byte for byte however it arrives: in
// many pieces, with or without a stated length, with an error status, or not at all when the
// connection breaks off. A scripted server on a local port writes the answers.
#include "platform/supabase/connection_error.h"
#include "platform/supabase/http_transport.h"

#include "support/await_task.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <exception>
#include <memory>
#include <vector>

namespace {

// Answers each request with `head` and then the pieces of `body`, one per turn of the event loop
// (a millisecond apart), so that the client sees them arrive one by one. With `cutAfter` set, the
// connection is closed after that many bytes of the body.
class ScriptedServer : public QObject {
public:
    QByteArray head;
    QList<QByteArray> pieces;
    qsizetype cutAfter = -1;

    ScriptedServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequest(socket); });
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/answer").arg(m_server.serverPort())); }

private:
    void onRequest(QTcpSocket* socket)
    {
        m_request += socket->readAll();
        if (!m_request.contains("\r\n\r\n"))
            return;
        socket->write(head);
        writeFrom(socket, 0, 0);
    }

    void writeFrom(QPointer<QTcpSocket> socket, qsizetype piece, qsizetype written)
    {
        if (!socket)
            return;
        if (piece == pieces.size()) {
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
        QByteArray part = pieces[piece];
        if (cutAfter >= 0 && written + part.size() >= cutAfter) {
            socket->write(part.left(cutAfter - written));
            socket->flush();
            socket->abort();
            return;
        }
        socket->write(part);
        socket->flush();
        QTimer::singleShot(1, this, [this, socket, piece, written, size = part.size()] {
            writeFrom(socket, piece + 1, written + size);
        });
    }

    QTcpServer m_server;
    QByteArray m_request;
};

QByteArray sampleBody(qsizetype size)
{
    QByteArray body(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        body[i] = static_cast<char>(state >> 24);
    }
    return body;
}

QList<QByteArray> split(const QByteArray& body, qsizetype pieceSize)
{
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < body.size(); at += pieceSize)
        pieces.append(body.mid(at, pieceSize));
    return pieces;
}

QByteArray chunked(const QList<QByteArray>& pieces)
{
    QByteArray encoded;
    for (const QByteArray& piece : pieces)
        encoded += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    return encoded + "0\r\n\r\n";
}

HttpResponse fetch(const ScriptedServer& server)
{
    HttpTransport transport(std::chrono::seconds(10));
    HttpRequest request;
    request.url = server.url();
    return awaitTask(transport.send(request), std::chrono::seconds(30));
}

// How a send ended, for a test that ends it from outside.
struct SendOutcome {
    bool ended = false;
    std::exception_ptr error;
};

QCoro::Task<void> collectInto(QCoro::Task<HttpResponse> send, std::shared_ptr<SendOutcome> outcome)
{
    try {
        co_await std::move(send);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->ended = true;
}

} // namespace

class TestHttpTransport : public QObject {
    Q_OBJECT

private slots:
    void bodiesArriveWhole_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("statedLength");
        QTest::addColumn<int>("pieceSize");
        const QByteArray large = sampleBody(3 * 1024 * 1024 + 17);
        QTest::newRow("stated length, many pieces") << 200 << large << true << 65536;
        QTest::newRow("stated length, uneven pieces") << 200 << large.left(100003) << true << 4099;
        QTest::newRow("no stated length, in chunks") << 200 << large << false << 65536;
        QTest::newRow("error status keeps its body") << 404 << QByteArray("{\"message\":\"nope\"}") << true << 5;
        QTest::newRow("empty body") << 200 << QByteArray() << true << 1;
    }
    void bodiesArriveWhole()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, statedLength);
        QFETCH(int, pieceSize);
        ScriptedServer server;
        const QList<QByteArray> pieces = split(body, pieceSize);
        server.head = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n" +
                      (statedLength ? "Content-Length: " + QByteArray::number(body.size())
                                    : QByteArray("Transfer-Encoding: chunked")) +
                      "\r\nConnection: close\r\n\r\n";
        server.pieces = statedLength ? pieces : QList<QByteArray>{chunked(pieces)};
        if (!statedLength) // the chunked text, again in pieces
            server.pieces = split(server.pieces.front(), pieceSize);

        const HttpResponse response = fetch(server);
        QCOMPARE(response.status, status);
        QCOMPARE(response.body.size(), body.size());
        QVERIFY(response.body == body);
        QCOMPARE(response.header("content-type"), QByteArray("application/json"));
    }

    // An answer whose connection breaks off before its stated length arrived is no answer, also
    // when the stated length is far more than would ever be set aside for it.
    void brokenOffBodyIsAConnectionError_data()
    {
        QTest::addColumn<QByteArray>("statedLength");
        QTest::newRow("plausible length") << QByteArray("200000");
        QTest::newRow("length beyond any room set aside") << QByteArray("9000000000000");
    }
    void brokenOffBodyIsAConnectionError()
    {
        QFETCH(QByteArray, statedLength);
        ScriptedServer server;
        server.head = "HTTP/1.1 200 OK\r\nContent-Length: " + statedLength + "\r\n\r\n";
        server.pieces = split(sampleBody(100000), 8192);
        server.cutAfter = 50000;
        QVERIFY_THROWS_EXCEPTION(ConnectionError, fetch(server));
    }

    // Aborting what is in flight, or the transport going away, answers every waiting sender at once
    // with a connection error: no coroutine is left waiting for an answer that never comes.
    void abortingEndsRequestsInFlight_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("abortAll") << false;
        QTest::newRow("transport destroyed") << true;
    }
    void abortingEndsRequestsInFlight()
    {
        QFETCH(bool, destroyed);
        QTcpServer silent; // takes the requests and never answers
        silent.listen(QHostAddress::LocalHost, 0);
        QList<QTcpSocket*> received;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = silent.nextPendingConnection())
                received.append(socket);
        });
        auto transport = std::make_unique<HttpTransport>(std::chrono::seconds(30));
        std::vector<std::shared_ptr<SendOutcome>> outcomes;
        for (int i = 0; i < 2; ++i) {
            HttpRequest request;
            request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/wait/%2").arg(silent.serverPort()).arg(i));
            outcomes.push_back(std::make_shared<SendOutcome>());
            collectInto(transport->send(std::move(request)), outcomes.back());
        }
        QTRY_COMPARE(received.size(), 2);
        if (destroyed)
            transport.reset();
        else
            transport->abortAll();
        for (const auto& outcome : outcomes) {
            QVERIFY(outcome->ended);
            QVERIFY(outcome->error);
            QVERIFY_THROWS_EXCEPTION(ConnectionError, std::rethrow_exception(outcome->error));
        }
    }
};

QTEST_GUILESS_MAIN(TestHttpTransport)
#include "test_http_transport.moc"
