#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <utility>

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    void setHeader(const QByteArray& name, const QByteArray& value);
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    bool isSuccess() const { return status >= 200 && status < 300; }
    QByteArray header(const QByteArray& name) const;
};

// Sends HTTP requests on the user-interface thread. Every answer that carries an HTTP status is
// returned as it came, error statuses included; a request that got no answer (refused or broken
// connection, unknown host, a transfer that stalled for longer than the timeout) throws
// ConnectionError.
class HttpTransport {
public:
    explicit HttpTransport(std::chrono::milliseconds transferTimeout);
    // Aborts what is still in flight first, so no request is left waiting for an answer.
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    QCoro::Task<HttpResponse> send(HttpRequest request);

    // Aborts every request still in flight: each of their senders gets ConnectionError at once.
    void abortAll();

    // Requests of every transport whose senders have not yet had their answer: what a tool that
    // waits for the window to settle watches.
    static int requestsInFlight();

private:
    QNetworkAccessManager m_network;
};
