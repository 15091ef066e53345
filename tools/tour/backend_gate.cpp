#include "backend_gate.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <stdexcept>

namespace {

// Counts the HTTP/1.1 messages that end in a stream of bytes: a head, then a body of the length it
// announces or in chunks. Requests carry a body only with a length; answers 1xx, 204 and 304 none.
class MessageCounter {
public:
    explicit MessageCounter(bool answers)
        : m_answers(answers)
    {
    }

    // Takes the next bytes of the stream; returns how many messages ended in them.
    int feed(const QByteArray& bytes)
    {
        m_pending += bytes;
        int ended = 0;
        while (step(ended)) {
        }
        return ended;
    }

private:
    enum class State { head, body, chunkSize, chunkData, chunkEnd, trailer };

    // Consumes what it can of m_pending; false when it needs more bytes.
    bool step(int& ended)
    {
        switch (m_state) {
        case State::head: {
            const qsizetype end = m_pending.indexOf("\r\n\r\n");
            if (end < 0)
                return false;
            const QByteArray head = m_pending.left(end);
            m_pending.remove(0, end + 4);
            startBody(head, ended);
            return true;
        }
        case State::body:
        case State::chunkData: {
            if (m_pending.isEmpty())
                return false;
            const qsizetype taken = qMin<qsizetype>(m_remaining, m_pending.size());
            m_pending.remove(0, taken);
            m_remaining -= taken;
            if (m_remaining > 0)
                return false;
            if (m_state == State::body) {
                ++ended;
                m_state = State::head;
            } else {
                m_remaining = 2; // the chunk's closing CRLF
                m_state = State::chunkEnd;
            }
            return true;
        }
        case State::chunkEnd: {
            if (m_pending.size() < m_remaining)
                return false;
            m_pending.remove(0, m_remaining);
            m_state = State::chunkSize;
            return true;
        }
        case State::chunkSize: {
            const qsizetype end = m_pending.indexOf("\r\n");
            if (end < 0)
                return false;
            const QByteArray line = m_pending.left(end).split(';').first().trimmed();
            m_pending.remove(0, end + 2);
            bool ok = false;
            m_remaining = line.toLongLong(&ok, 16);
            if (!ok)
                throw std::runtime_error("The gate could not read a chunked HTTP body.");
            m_state = m_remaining == 0 ? State::trailer : State::chunkData;
            return true;
        }
        case State::trailer: {
            const qsizetype end = m_pending.indexOf("\r\n");
            if (end < 0)
                return false;
            m_pending.remove(0, end + 2);
            if (end == 0) {
                ++ended;
                m_state = State::head;
            }
            return true;
        }
        }
        return false;
    }

    void startBody(const QByteArray& head, int& ended)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        const int status = m_answers ? first.value(1).toInt() : 0;
        qint64 length = 0;
        bool chunked = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
                chunked = true;
        }
        if (m_answers && status >= 100 && status < 200)
            return; // an interim answer: the real one follows
        const bool bodyless = m_answers && (status == 204 || status == 304);
        if (!bodyless && chunked) {
            m_state = State::chunkSize;
        } else if (!bodyless && length > 0) {
            m_remaining = length;
            m_state = State::body;
        } else {
            ++ended;
            m_state = State::head;
        }
    }

    bool m_answers;
    State m_state = State::head;
    QByteArray m_pending;
    qint64 m_remaining = 0;
};

} // namespace

struct BackendGate::Connection {
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> upstream;
    QByteArray toUpstream; // not sent yet: before the back end accepted, or while the gate holds
    MessageCounter requests{false};
    MessageCounter answers{true};
    int received = 0;
    int answered = 0;
    int held = 0;
};

BackendGate::BackendGate(QUrl upstream, QObject* parent)
    : QObject(parent)
    , m_upstream(std::move(upstream))
{
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("The gate in front of the back end could not listen.");
    connect(&m_server, &QTcpServer::newConnection, this, &BackendGate::accept);
}

BackendGate::~BackendGate()
{
    while (!m_connections.isEmpty())
        drop(m_connections.first());
}

QUrl BackendGate::url() const
{
    QUrl url = m_upstream;
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.serverPort());
    return url;
}

void BackendGate::setMode(Mode mode)
{
    m_mode = mode;
    if (mode == Mode::refuse) {
        while (!m_connections.isEmpty())
            drop(m_connections.first());
        return;
    }
    if (mode == Mode::pass) {
        for (Connection* connection : std::as_const(m_connections))
            forwardHeld(*connection);
    }
}

int BackendGate::requestsInFlight() const
{
    int count = 0;
    for (const Connection* connection : m_connections)
        count += connection->received - connection->answered;
    return count;
}

int BackendGate::heldRequests() const
{
    int count = 0;
    for (const Connection* connection : m_connections)
        count += connection->held;
    return count;
}

void BackendGate::accept()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        if (m_mode == Mode::refuse) {
            client->abort();
            client->deleteLater();
            continue;
        }
        auto* connection = new Connection;
        connection->client = client;
        connection->upstream = new QTcpSocket(this);
        m_connections.append(connection);
        connect(client, &QTcpSocket::readyRead, this, [this, connection] { fromClient(*connection); });
        connect(client, &QTcpSocket::disconnected, this, [this, connection] { drop(connection); });
        connect(connection->upstream, &QTcpSocket::connected, this, [this, connection] { forwardHeld(*connection); });
        connect(connection->upstream, &QTcpSocket::readyRead, this, [this, connection] { fromUpstream(*connection); });
        connect(connection->upstream, &QTcpSocket::disconnected, this, [this, connection] {
            // What the back end sent last still reaches the client before its connection closes.
            fromUpstream(*connection);
            drop(connection, true);
        });
        connect(connection->upstream, &QTcpSocket::errorOccurred, this, [this, connection] { drop(connection); });
        connection->upstream->connectToHost(m_upstream.host(), static_cast<quint16>(m_upstream.port(80)));
        if (client->bytesAvailable() > 0)
            fromClient(*connection);
    }
}

void BackendGate::fromClient(Connection& connection)
{
    if (!connection.client)
        return;
    const QByteArray bytes = connection.client->readAll();
    const int requests = connection.requests.feed(bytes);
    connection.received += requests;
    if (m_mode == Mode::refuse) {
        drop(&connection);
        return;
    }
    connection.toUpstream += bytes;
    if (m_mode == Mode::hold) {
        connection.held += requests;
        return;
    }
    forwardHeld(connection);
}

void BackendGate::forwardHeld(Connection& connection)
{
    if (m_mode != Mode::pass || !connection.upstream || connection.upstream->state() != QAbstractSocket::ConnectedState)
        return;
    connection.held = 0;
    if (!connection.toUpstream.isEmpty()) {
        connection.upstream->write(connection.toUpstream);
        connection.toUpstream.clear();
    }
}

void BackendGate::fromUpstream(Connection& connection)
{
    if (!connection.upstream || !connection.client)
        return;
    const QByteArray bytes = connection.upstream->readAll();
    if (bytes.isEmpty())
        return;
    connection.answered += connection.answers.feed(bytes);
    connection.client->write(bytes);
}

void BackendGate::drop(Connection* connection, bool gracefully)
{
    if (!m_connections.removeOne(connection))
        return;
    for (QTcpSocket* socket : {connection->client.data(), connection->upstream.data()}) {
        if (!socket)
            continue;
        socket->disconnect(this);
        if (gracefully && socket == connection->client && socket->state() == QAbstractSocket::ConnectedState) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            continue;
        }
        socket->abort();
        socket->deleteLater();
    }
    delete connection;
}
