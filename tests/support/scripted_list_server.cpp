#include "support/scripted_list_server.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

ScriptedListServer::ScriptedListServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
    });
}

void ScriptedListServer::onData(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        const QUrl target = QUrl::fromEncoded(head.split(' ').value(1));
        paths << target.path();
        const bool countAsked = head.toLower().contains("\r\nprefer: count=exact");
        answer(socket, QUrlQuery(target.query()), countAsked);
    }
}

void ScriptedListServer::answer(QTcpSocket* socket, const QUrlQuery& query, bool countAsked)
{
    requests << query;
    countsAsked << countAsked;
    if (beforeAnswer)
        beforeAnswer(*this, static_cast<int>(requests.size()));
    int offset = query.queryItemValue(QStringLiteral("offset")).toInt();
    // After the row of the id a keyset condition names: its position is the number in the id.
    static const QRegularExpression after(QStringLiteral("id\\.lt\\.\"?id-(\\d+)"));
    for (const QString& item : {QStringLiteral("id=") + query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded),
                                query.queryItemValue(QStringLiteral("or"), QUrl::FullyDecoded)}) {
        const QRegularExpressionMatch match = after.match(QString(item).replace(QLatin1Char('='), QLatin1Char('.')));
        if (match.hasMatch()) {
            offset += match.captured(1).toInt() + 1;
            break;
        }
    }
    int count = std::max(rows - offset, 0);
    if (query.hasQueryItem(QStringLiteral("limit")))
        count = std::min(count, query.queryItemValue(QStringLiteral("limit")).toInt());
    if (cap < 0)
        count = 0;
    else if (cap > 0)
        count = std::min(count, cap);
    QByteArray body = "[";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            body += ',';
        body += QStringLiteral("{\"id\":\"id-%1\",\"n\":%2}")
                    .arg(offset + i, 4, 10, QLatin1Char('0'))
                    .arg(offset + i)
                    .toUtf8();
    }
    body += ']';
    const bool stated = counted && countAsked;
    const QByteArray total = stated ? QByteArray::number(rows) : QByteArray("*");
    const QByteArray range =
        count > 0 ? QByteArray::number(offset) + '-' + QByteArray::number(offset + count - 1) : QByteArray("*");
    const bool partial = stated && count < rows;
    QByteArray reply = partial ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    reply += "Content-Type: application/json\r\nContent-Range: " + range + '/' + total +
             "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const int held = holdBack ? holdBack(offset) : 0;
    if (held <= 0)
        socket->write(reply);
    else
        QTimer::singleShot(held, socket, [socket, reply] { socket->write(reply); });
}
