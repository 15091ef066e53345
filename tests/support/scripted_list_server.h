#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

// A scripted data interface on a local port, for what the real back end cannot be made to do at a
// chosen moment. It serves every GET from the list "id-0000", "id-0001", ... of `rows` rows, at most
// `cap` rows an answer (0: all; below 0: none), honouring `offset` and `limit`, and taking its list's
// order for the one asked for: a page asked for after a row (`id=lt.id-0003`, or that condition
// inside an `or` group) starts at the row after that one. With `counted` an answer asked for the
// count (`Prefer: count=exact`) states the list's length in Content-Range, as the back end does.
// `beforeAnswer` may change the list before the nth answer (from 1). It keeps the query of every
// request it was sent, whether it asked for the count, and its path.
class ScriptedListServer : public QObject {
public:
    int rows = 0;
    int cap = 0;
    bool counted = true;
    std::function<void(ScriptedListServer&, int)> beforeAnswer;
    // How long the answer of the rows from this position on is held back, in milliseconds (none
    // when unset): the answers of one read can be made to arrive in another order than asked.
    std::function<int(int position)> holdBack;
    QList<QUrlQuery> requests;
    QList<bool> countsAsked;
    QStringList paths;

    ScriptedListServer();

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

private:
    void onData(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QUrlQuery& query, bool countAsked);

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
