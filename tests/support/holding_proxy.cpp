/*
 * Relays HTTP between each client connection and an upstream socket of its own, and can stop one
 * request on the way. Client bytes are gathered into whole requests, whose lines are recorded, and
 * queued until the upstream is connected and the pair is not blocked; answers go back unparsed as
 * they arrive. The hold settings and the held pair are shared by all connections, so at most one
 * pair is held at a time. Everything runs from socket signals and needs a running event loop.
 */
#include "support/holding_proxy.h"

#include <QTcpSocket>

#include <algorithm>
#include <optional>

namespace {

// The length of the first complete request in `bytes`, if one has arrived whole.
std::optional<qsizetype> completeRequestLength(const QByteArray& bytes)
{
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    qsizetype bodyLength = 0;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes
    // from the value.
    const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            bodyLength = line.mid(colon + 1).trimmed().toLongLong();
    }
    // With the blank line found at offset 35 and a Content-Length of 5, the request is 35 + 4 + 5
    // = 44 bytes; at 43 it is not whole yet.
    const qsizetype total = headEnd + 4 + bodyLength;
    if (bytes.size() < total)
        return std::nullopt;
    return total;
}

} // namespace

// Kept behind a unique_ptr so that its address stays fixed while m_pairs grows: the signal
// handlers and m_holding keep raw pointers to it.
struct HoldingProxy::Pair {
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> upstream;
    QByteArray incoming;
    QList<QByteArray> queued;
    bool blocked = false;
};

HoldingProxy::HoldingProxy(const QUrl& upstream, QObject* parent)
    : QObject(parent)
    , m_upstream(upstream)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &HoldingProxy::accept);
}

HoldingProxy::~HoldingProxy()
{
    for (const auto& pair : m_pairs) {
        for (QTcpSocket* socket : {pair->client.data(), pair->upstream.data()}) {
            if (socket) {
                // Disconnected first, because abort() can emit disconnected, and drop() would then
                // erase from m_pairs during this loop.
                socket->disconnect(this);
                socket->abort();
            }
        }
    }
}

QString HoldingProxy::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void HoldingProxy::holdAfter(int count)
{
    // With 2, two requests count it down to 0 and the third is held; 0 holds the very next one.
    m_passBeforeHold = count;
    m_holdMatch.clear();
}

void HoldingProxy::holdFirstMatching(const QByteArray& part)
{
    m_passBeforeHold = -1;
    m_holdMatch = part;
}

bool HoldingProxy::isHolding() const
{
    return m_holding != nullptr;
}

void HoldingProxy::release()
{
    m_passBeforeHold = -1;
    m_holdMatch.clear();
    if (Pair* held = std::exchange(m_holding, nullptr)) {
        held->blocked = false;
        forwardQueued(*held);
    }
}

void HoldingProxy::accept()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        auto pair = std::make_unique<Pair>();
        Pair* raw = pair.get();
        raw->client = client;
        raw->upstream = new QTcpSocket(this);
        connect(client, &QTcpSocket::readyRead, this, [this, raw] { fromClient(*raw); });
        connect(client, &QTcpSocket::disconnected, this, [this, raw] { drop(raw); });
        // Requests may arrive before the upstream is connected; they stay queued until this signal
        // sends them.
        connect(raw->upstream, &QTcpSocket::connected, this, [this, raw] { forwardQueued(*raw); });
        connect(raw->upstream, &QTcpSocket::readyRead, this, [raw] {
            if (raw->client)
                raw->client->write(raw->upstream->readAll());
        });
        connect(raw->upstream, &QTcpSocket::disconnected, this, [raw] {
            if (raw->client)
                raw->client->disconnectFromHost();
        });
        raw->upstream->connectToHost(m_upstream.host(), static_cast<quint16>(m_upstream.port()));
        m_pairs.push_back(std::move(pair));
    }
}

void HoldingProxy::fromClient(Pair& pair)
{
    pair.incoming += pair.client->readAll();
    // One read may bring part of a request or several at once; an unfinished rest stays in
    // incoming for the next read.
    while (const std::optional<qsizetype> length = completeRequestLength(pair.incoming)) {
        const QByteArray request = pair.incoming.left(*length);
        pair.queued.append(request);
        pair.incoming.remove(0, *length);
        const QByteArray requestLine = request.left(request.indexOf("\r\n"));
        m_requestLines.append(requestLine);
        const bool matches = !m_holdMatch.isEmpty() && requestLine.contains(m_holdMatch);
        if (!m_holding && (m_passBeforeHold == 0 || matches)) {
            // Held: it and whatever this connection sends after it wait for release().
            m_passBeforeHold = -1;
            m_holdMatch.clear();
            m_holding = &pair;
            // The request is already queued, so blocking the pair is enough to hold it; other
            // connections carry on.
            pair.blocked = true;
        } else if (m_passBeforeHold > 0) {
            --m_passBeforeHold;
        }
    }
    forwardQueued(pair);
}

void HoldingProxy::forwardQueued(Pair& pair)
{
    if (!pair.upstream || pair.upstream->state() != QAbstractSocket::ConnectedState)
        return;
    if (pair.blocked)
        return;
    while (!pair.queued.isEmpty())
        pair.upstream->write(pair.queued.takeFirst());
}

void HoldingProxy::drop(Pair* pair)
{
    // Otherwise release() would reach a pair that no longer exists.
    if (m_holding == pair)
        m_holding = nullptr;
    const auto found = std::find_if(m_pairs.begin(), m_pairs.end(),
                                    [pair](const std::unique_ptr<Pair>& p) { return p.get() == pair; });
    if (found == m_pairs.end())
        return;
    if (pair->upstream) {
        pair->upstream->disconnect(this);
        pair->upstream->abort();
        pair->upstream->deleteLater();
    }
    if (pair->client) {
        pair->client->disconnect(this);
        // Deletion is deferred because this runs inside the client's own disconnected signal.
        pair->client->deleteLater();
    }
    // Last, since it destroys the pair that the pointer refers to.
    m_pairs.erase(found);
}
