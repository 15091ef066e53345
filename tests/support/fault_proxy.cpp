#include "support/fault_proxy.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// How much of a cut answer's body reaches the client.
constexpr qsizetype kCutBodyBytes = 1;

// What a gateway answers in the back end's place when its upstream was too slow or broke off.
QByteArray gatewayAnswer(FaultProxy::AnswerFault fault)
{
    QByteArray status;
    switch (fault) {
    case FaultProxy::AnswerFault::badGateway:
        status = "502 Bad Gateway";
        break;
    case FaultProxy::AnswerFault::serviceUnavailable:
        status = "503 Service Unavailable";
        break;
    default:
        status = "504 Gateway Time-out";
        break;
    }
    const QByteArray body = "<html><body><h1>" + status + "</h1></body></html>\n";
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

bool isGatewayFault(FaultProxy::AnswerFault fault)
{
    return fault == FaultProxy::AnswerFault::badGateway || fault == FaultProxy::AnswerFault::serviceUnavailable ||
           fault == FaultProxy::AnswerFault::gatewayTimeout;
}

// The length of the first complete request in `bytes`, if one has arrived whole.
std::optional<qsizetype> completeRequestLength(const QByteArray& bytes)
{
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    qsizetype bodyLength = 0;
    const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            bodyLength = line.mid(colon + 1).trimmed().toLongLong();
    }
    const qsizetype total = headEnd + 4 + bodyLength;
    if (bytes.size() < total)
        return std::nullopt;
    return total;
}

} // namespace

struct FaultProxy::Pair {
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> upstream;
    QByteArray incoming;
    QList<QByteArray> queued;
    bool blocked = false;
    // The fault the answer now on its way meets, if any: the client sends its requests one after
    // another on a connection, so the next answer is that of the last request forwarded.
    std::optional<AnswerFault> answerFault;
    QByteArray heldAnswer;
    bool answerHeld = false;
    bool lost = false;    // the answer was lost: nothing more of it goes to the client
    QByteArray cutAnswer; // what has come of an answer to cut
};

FaultProxy::FaultProxy(const QUrl& upstream, QObject* parent)
    : QObject(parent)
    , m_upstream(upstream)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    m_port = m_server.serverPort();
    connect(&m_server, &QTcpServer::newConnection, this, &FaultProxy::accept);
}

FaultProxy::~FaultProxy()
{
    for (const auto& pair : m_pairs) {
        for (QTcpSocket* socket : {pair->client.data(), pair->upstream.data()}) {
            if (socket) {
                socket->disconnect(this);
                socket->abort();
            }
        }
    }
}

QString FaultProxy::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FaultProxy::lineDownFor(std::chrono::milliseconds duration)
{
    // Refused first, so that a connection made again at once for a request that was cut (the
    // client library's own resend) meets the closed port, not a new pair.
    m_server.close();
    const int down = ++m_lineDowns;
    std::vector<Pair*> open;
    for (const auto& pair : m_pairs)
        open.push_back(pair.get());
    for (Pair* pair : open) {
        pair->lost = true;
        if (pair->client)
            pair->client->abort();
        dropLater(pair);
    }
    QTimer::singleShot(duration, this, [this, down] {
        if (down == m_lineDowns && !m_server.isListening())
            m_server.listen(QHostAddress::LocalHost, m_port);
    });
}

void FaultProxy::holdAfter(int count)
{
    m_passBeforeHold = count;
    m_holdMatch.clear();
}

void FaultProxy::holdFirstMatching(const QByteArray& part)
{
    m_passBeforeHold = -1;
    m_holdMatch = part;
}

void FaultProxy::faultAnswers(const QByteArray& part, int times, AnswerFault fault)
{
    m_faultMatch = part;
    m_faultsLeft = times;
    m_fault = fault;
}

bool FaultProxy::isHolding() const
{
    if (m_holding)
        return true;
    return std::any_of(m_pairs.begin(), m_pairs.end(), [](const std::unique_ptr<Pair>& p) { return p->answerHeld; });
}

void FaultProxy::release()
{
    m_passBeforeHold = -1;
    m_holdMatch.clear();
    if (Pair* held = std::exchange(m_holding, nullptr)) {
        held->blocked = false;
        forwardQueued(*held);
    }
    for (const auto& pair : m_pairs) {
        if (!pair->answerHeld)
            continue;
        pair->answerHeld = false;
        pair->answerFault.reset();
        if (pair->client)
            pair->client->write(std::exchange(pair->heldAnswer, {}));
    }
}

QList<QByteArray> FaultProxy::takeRequestLines()
{
    QList<QByteArray> lines;
    for (const Request& request : takeRequests())
        lines.append(request.line);
    return lines;
}

void FaultProxy::accept()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        auto pair = std::make_unique<Pair>();
        Pair* raw = pair.get();
        raw->client = client;
        raw->upstream = new QTcpSocket(this);
        connect(client, &QTcpSocket::readyRead, this, [this, raw] { fromClient(*raw); });
        connect(client, &QTcpSocket::disconnected, this, [this, raw] { drop(raw); });
        connect(raw->upstream, &QTcpSocket::connected, this, [this, raw] { forwardQueued(*raw); });
        connect(raw->upstream, &QTcpSocket::readyRead, this, [this, raw] { fromUpstream(*raw); });
        connect(raw->upstream, &QTcpSocket::disconnected, this, [raw] {
            if (raw->client && !raw->answerHeld)
                raw->client->disconnectFromHost();
        });
        raw->upstream->connectToHost(m_upstream.host(), static_cast<quint16>(m_upstream.port()));
        m_pairs.push_back(std::move(pair));
    }
}

void FaultProxy::fromClient(Pair& pair)
{
    pair.incoming += pair.client->readAll();
    while (const std::optional<qsizetype> length = completeRequestLength(pair.incoming)) {
        const QByteArray request = pair.incoming.left(*length);
        pair.queued.append(request);
        pair.incoming.remove(0, *length);
        const QByteArray requestLine = request.left(request.indexOf("\r\n"));
        m_requests.append({requestLine, request.mid(request.indexOf("\r\n\r\n") + 4)});
        if (m_faultsLeft > 0 && requestLine.contains(m_faultMatch)) {
            --m_faultsLeft;
            pair.answerFault = m_fault;
        }
        const bool matches = !m_holdMatch.isEmpty() && requestLine.contains(m_holdMatch);
        if (!m_holding && (m_passBeforeHold == 0 || matches)) {
            // Held: it and whatever this connection sends after it wait for release().
            m_passBeforeHold = -1;
            m_holdMatch.clear();
            m_holding = &pair;
            pair.blocked = true;
        } else if (m_passBeforeHold > 0) {
            --m_passBeforeHold;
        }
    }
    forwardQueued(pair);
}

void FaultProxy::fromUpstream(Pair& pair)
{
    QByteArray bytes = pair.upstream->readAll();
    if (pair.lost)
        return;
    if (!pair.answerFault) {
        if (pair.client)
            pair.client->write(bytes);
        return;
    }
    // The back end answers once it has done the work (a write is committed before its answer is
    // sent), so its first bytes are where the answer can be lost with the work done.
    switch (*pair.answerFault) {
    case AnswerFault::hold:
        if (!pair.answerHeld)
            ++m_faulted;
        pair.answerHeld = true;
        pair.heldAnswer += bytes;
        return;
    case AnswerFault::cut: {
        // The head whole and the first bytes of the body: the answer has begun, so the client
        // library does not send the request again.
        pair.cutAnswer += bytes;
        const qsizetype headEnd = pair.cutAnswer.indexOf("\r\n\r\n");
        if (headEnd < 0 || pair.cutAnswer.size() < headEnd + 4 + kCutBodyBytes)
            return; // more of it is on its way
        if (pair.client) {
            pair.client->write(pair.cutAnswer.left(headEnd + 4 + kCutBodyBytes));
            pair.client->flush();
        }
        break;
    }
    case AnswerFault::badGateway:
    case AnswerFault::serviceUnavailable:
    case AnswerFault::gatewayTimeout:
        if (pair.client) {
            pair.client->write(gatewayAnswer(*pair.answerFault));
            pair.client->flush();
        }
        break;
    case AnswerFault::drop:
        break;
    case AnswerFault::dropThenLineDown:
        ++m_faulted;
        pair.answerFault.reset();
        lineDownFor(m_lineDownAfterDrop);
        return;
    }
    const bool gateway = isGatewayFault(*pair.answerFault);
    ++m_faulted;
    pair.answerFault.reset();
    pair.lost = true;
    if (gateway) {
        // The gateway's answer says it closes the connection; the client closes it once read.
        if (pair.upstream) {
            pair.upstream->disconnect(this);
            pair.upstream->abort();
        }
        return;
    }
    // Both ends go: the client sees its connection break with the answer lost.
    dropLater(&pair);
}

void FaultProxy::dropLater(Pair* pair)
{
    Pair* raw = pair;
    QTimer::singleShot(0, this, [this, raw] {
        const auto found = std::find_if(m_pairs.begin(), m_pairs.end(),
                                        [raw](const std::unique_ptr<Pair>& p) { return p.get() == raw; });
        if (found == m_pairs.end())
            return;
        if (raw->client)
            raw->client->abort();
        drop(raw);
    });
}

void FaultProxy::forwardQueued(Pair& pair)
{
    if (!pair.upstream || pair.upstream->state() != QAbstractSocket::ConnectedState)
        return;
    if (pair.blocked)
        return;
    while (!pair.queued.isEmpty())
        pair.upstream->write(pair.queued.takeFirst());
}

void FaultProxy::drop(Pair* pair)
{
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
        pair->client->deleteLater();
    }
    m_pairs.erase(found);
}
