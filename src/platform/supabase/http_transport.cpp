#include "platform/supabase/http_transport.h"

#include "platform/supabase/connection_error.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <memory>
#include <stdexcept>

namespace {

struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// Errors of the connection itself (QNetworkReply's codes below 200): socket, host, timeout,
// TLS and proxy errors, and a transfer aborted by the timeout.
bool isConnectionKind(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

} // namespace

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
    co_await pending;

    // A connection that broke off after the status line arrived still lost the answer.
    if (isConnectionKind(reply->error()))
        throw ConnectionError(reply->errorString().toStdString());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        HttpResponse response;
        response.status = status.toInt();
        response.body = reply->readAll();
        response.headers = reply->rawHeaderPairs();
        co_return response;
    }
    throw std::runtime_error(reply->errorString().toStdString());
}
