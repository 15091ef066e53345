#include "platform/supabase/http_transport.h"

#include "platform/diagnostics/log_categories.h"
#include "platform/supabase/connection_error.h"

#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

// The most room taken ahead for an answer on the strength of its stated length.
constexpr qint64 kMaxReservedBody = qint64(1) << 30;

struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// Errors of the connection itself (QNetworkReply's codes below 200): socket, host, timeout,
// TLS and proxy errors, and a transfer aborted by the timeout.
bool isConnectionKind(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// A connection that was never made carried no request; any other break may have come after the
// back end had the request (the answer lost on its way, or the transfer given up while it was
// being worked on). The network layer sends a request again by itself when its connection closes
// before any of the answer came, so the last try's error tells nothing of the earlier ones: once
// any try was sent whole, the request may have arrived, whatever became of the tries after it.
ConnectionError::Delivery deliveryOf(QNetworkReply::NetworkError error, bool sentOnce)
{
    if (sentOnce)
        return ConnectionError::Delivery::mayHaveArrived;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
        return ConnectionError::Delivery::notSent;
    default:
        return ConnectionError::Delivery::mayHaveArrived;
    }
}

// Moves what has arrived of the answer's body into `body`, which gets room for the whole of it
// when the answer says its length. Read as it comes, the body is copied once into memory of its
// own size; left to the end, it would lie in the reply's pieces and then again in their join.
void takeArrivedBody(QNetworkReply& reply, QByteArray& body)
{
    if (body.capacity() == 0) {
        bool known = false;
        const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > 0 && length <= kMaxReservedBody)
            body.reserve(static_cast<qsizetype>(length));
    }
    const qint64 available = reply.bytesAvailable();
    if (available <= 0)
        return;
    const qsizetype before = body.size();
    body.resize(before + static_cast<qsizetype>(available));
    const qint64 read = reply.read(body.data() + before, available);
    body.resize(before + static_cast<qsizetype>(std::max<qint64>(read, 0)));
}

// Requests sent and not yet finished, over every transport of the thread.
int requestsUnanswered = 0;

} // namespace

int HttpTransport::requestsInFlight()
{
    return requestsUnanswered;
}

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

HttpTransport::HttpTransport(std::chrono::milliseconds transferTimeout)
{
    m_network.setTransferTimeout(static_cast<int>(transferTimeout.count()));
}

HttpTransport::~HttpTransport()
{
    abortAll();
}

void HttpTransport::abortAll()
{
    // An aborted reply finishes at once and its sender resumes inside abort(); what the senders do
    // on that error may send again, so look once more until nothing is left in flight.
    for (int round = 0; round < 8; ++round) {
        bool aborted = false;
        QList<QPointer<QNetworkReply>> replies;
        for (QNetworkReply* reply : m_network.findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly))
            replies.append(reply);
        for (const QPointer<QNetworkReply>& reply : std::as_const(replies)) {
            if (reply && reply->isRunning()) {
                reply->abort();
                aborted = true;
            }
        }
        if (!aborted)
            return;
    }
}

namespace {

// What the log keeps of an answer that failed: the method, the path without its query (which may
// hold a searched name) and the status or the network's error.
void logFailedAnswer(const HttpRequest& request, const QNetworkReply& reply)
{
    const QString path = request.url.path();
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply.error() != QNetworkReply::NoError && !(status.isValid() && status.toInt() >= 400)) {
        qCWarning(ulmoraBackend, "%s %s: no answer (%s)", request.method.constData(), qUtf8Printable(path),
                  QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error()));
    } else if (status.isValid() && status.toInt() >= 400) {
        qCInfo(ulmoraBackend, "%s %s: answered %d", request.method.constData(), qUtf8Printable(path), status.toInt());
    }
}

} // namespace

QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    std::unique_ptr<QNetworkReply, LaterDeleter> reply(
        request.body.isEmpty() && request.method == "GET"
            ? m_network.get(networkRequest)
            : m_network.sendCustomRequest(networkRequest, request.method, request.body));
    QNetworkReply* pending = reply.get();
    auto body = std::make_shared<QByteArray>();
    QObject::connect(pending, &QNetworkReply::readyRead, pending,
                     [pending, body] { takeArrivedBody(*pending, *body); });
    auto sentOnce = std::make_shared<bool>(false);
    QObject::connect(pending, &QNetworkReply::requestSent, pending, [sentOnce] { *sentOnce = true; });
    // Counted until the reply finishes, which is when its sender resumes with it (aborted replies
    // finish too).
    ++requestsUnanswered;
    QObject::connect(pending, &QNetworkReply::finished, pending, [] { --requestsUnanswered; });
    co_await pending;
    logFailedAnswer(request, *reply);

    // A connection that broke off after the status line arrived still lost the answer.
    if (isConnectionKind(reply->error()))
        throw ConnectionError(reply->errorString().toStdString(), deliveryOf(reply->error(), *sentOnce));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        HttpResponse response;
        response.status = status.toInt();
        takeArrivedBody(*reply, *body);
        // An answer shorter than its stated length was cut off on its way, however the network
        // layer reports the end of its connection: the answer is lost, not a garbled success.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && !reply->hasRawHeader("Content-Encoding") && body->size() < length.toLongLong()) {
            qCWarning(ulmoraBackend, "%s %s: answer cut off after %lld of %lld bytes", request.method.constData(),
                      qUtf8Printable(request.url.path()), static_cast<long long>(body->size()), length.toLongLong());
            throw ConnectionError("The answer was cut off before its end.");
        }
        response.body = std::move(*body);
        response.headers = reply->rawHeaderPairs();
        co_return response;
    }
    throw std::runtime_error(reply->errorString().toStdString());
}
