// A list read gets every row of a list whatever cap the back end puts on one answer, and fails
// rather than hand over part of a list as the whole. A scripted data interface on a local port
// answers each page from a numbered list, stating its length or not, and changes the list on
// demand between two pages, which the real back end cannot be made to do at a chosen moment.
#include "platform/supabase/postgrest_query.h"
#include "platform/supabase/supabase_client.h"

#include "support/await_task.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <functional>

namespace {

// Serves GET /rest/v1/items from the list "id-0000", "id-0001", ... of `rows` rows, at most `cap`
// rows an answer (0: all; below 0: none), honouring `offset` and `limit`. With `counted` the answer states the
// list's length in Content-Range. `beforeAnswer` may change the list before the nth answer (from 1).
class ListServer : public QObject {
public:
    int rows = 0;
    int cap = 0;
    bool counted = true;
    std::function<void(ListServer&, int)> beforeAnswer;
    QList<QUrlQuery> requests;

    ListServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

private:
    void onData(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
            const QByteArray head = buffer.left(end);
            buffer.remove(0, end + 4);
            const QByteArray target = head.split(' ').value(1);
            answer(socket, QUrlQuery(QUrl::fromEncoded(target).query()));
        }
    }

    void answer(QTcpSocket* socket, const QUrlQuery& query)
    {
        requests << query;
        if (beforeAnswer)
            beforeAnswer(*this, static_cast<int>(requests.size()));
        const int offset = query.queryItemValue(QStringLiteral("offset")).toInt();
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
            body += QStringLiteral("{\"id\":\"id-%1\",\"n\":%2}").arg(offset + i, 4, 10, QLatin1Char('0')).arg(offset + i).toUtf8();
        }
        body += ']';
        const QByteArray total = counted ? QByteArray::number(rows) : QByteArray("*");
        const QByteArray range = count > 0 ? QByteArray::number(offset) + '-' + QByteArray::number(offset + count - 1)
                                           : QByteArray("*");
        const bool partial = counted && count < rows;
        QByteArray reply = partial ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
        reply += "Content-Type: application/json\r\nContent-Range: " + range + '/' + total + "\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body;
        socket->write(reply);
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

SupabaseClientOptions optionsFor(const ListServer& server)
{
    SupabaseClientOptions options;
    options.url = server.url();
    options.publishableKey = QStringLiteral("key");
    options.sessionStorageKey = QStringLiteral("test-list-pager");
    options.credentialStoreTimeout = std::chrono::milliseconds(200);
    return options;
}

QStringList idsOf(const Json& rows)
{
    QStringList ids;
    for (const Json& row : rows)
        ids << QString::fromStdString(row.at("id").get<std::string>());
    return ids;
}

QStringList expectedIds(int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << QStringLiteral("id-%1").arg(i, 4, 10, QLatin1Char('0'));
    return ids;
}

enum class Change { none, growsOnce, growsEveryTry, countsButSendsNone, capShrinks };

} // namespace

class TestListPager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyRowWhateverTheCap_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cap");
        QTest::addColumn<bool>("counted");
        QTest::addColumn<int>("limit"); // of the query's own; 0: none
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("expectedRows");
        QTest::addColumn<int>("expectedRequests");
        QTest::addColumn<bool>("startsOver");
        QTest::newRow("no cap: one answer") << 10 << 0 << true << 0 << int(Change::none) << 10 << 1 << false;
        QTest::newRow("capped at 3, counted, and counted again at the end") << 10 << 3 << true << 0 << int(Change::none) << 10 << 5 << false;
        QTest::newRow("capped at exactly the length") << 3 << 3 << true << 0 << int(Change::none) << 3 << 1 << false;
        QTest::newRow("capped at 1") << 5 << 1 << true << 0 << int(Change::none) << 5 << 6 << false;
        QTest::newRow("empty list") << 0 << 3 << true << 0 << int(Change::none) << 0 << 1 << false;
        QTest::newRow("not counted: read on until an empty page") << 10 << 3 << false << 0 << int(Change::none) << 10 << 5
                                                                  << false;
        QTest::newRow("not counted, no cap") << 4 << 0 << false << 0 << int(Change::none) << 4 << 2 << false;
        QTest::newRow("a limit of its own under a smaller cap") << 10 << 2 << true << 5 << int(Change::none) << 5 << 4
                                                                << false;
        QTest::newRow("a limit of its own, not counted") << 10 << 2 << false << 5 << int(Change::none) << 5 << 3 << false;
        QTest::newRow("the list grows between two pages: read again") << 10 << 3 << true << 0 << int(Change::growsOnce)
                                                                       << 11 << -1 << true;
        QTest::newRow("the cap shrinks during the read") << 10 << 4 << true << 0 << int(Change::capShrinks) << 10 << 5
                                                         << false;
    }
    void everyRowWhateverTheCap()
    {
        QFETCH(int, rows);
        QFETCH(int, cap);
        QFETCH(bool, counted);
        QFETCH(int, limit);
        QFETCH(int, change);
        QFETCH(int, expectedRows);
        QFETCH(int, expectedRequests);
        QFETCH(bool, startsOver);
        for (const bool streamed : {false, true}) {
            ListServer server;
            server.rows = rows;
            server.cap = cap;
            server.counted = counted;
            if (change == int(Change::growsOnce))
                server.beforeAnswer = [](ListServer& list, int answer) {
                    if (answer == 2)
                        ++list.rows;
                };
            if (change == int(Change::capShrinks))
                server.beforeAnswer = [](ListServer& list, int answer) {
                    if (answer == 2)
                        list.cap = 3;
                };
            SupabaseClient client(optionsFor(server));
            PostgrestQuery query = client.from(QStringLiteral("items"));
            query.select();
            if (limit > 0)
                query.limit(limit);
            Json got = Json::array();
            int restarts = 0;
            if (streamed) {
                awaitTask(query.forEachRow([&got](const Json& row) { got.push_back(row); },
                                           [&got, &restarts] {
                                               got = Json::array();
                                               ++restarts;
                                           }));
            } else {
                got = awaitTask(query.execute());
            }
            QCOMPARE(idsOf(got), expectedIds(expectedRows));
            if (expectedRequests >= 0) // pages abandoned by a read that starts over may still arrive
                QCOMPARE(int(server.requests.size()), expectedRequests);
            if (streamed)
                QCOMPARE(restarts > 0, startsOver);
        }
    }

    // Rather an error than part of a list shown as the whole.
    void aListThatCannotBeReadWholeFailsTheRead_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("it changes on every try") << int(Change::growsEveryTry);
        QTest::newRow("it is counted but no rows come") << int(Change::countsButSendsNone);
    }
    void aListThatCannotBeReadWholeFailsTheRead()
    {
        QFETCH(int, change);
        ListServer server;
        server.rows = 10;
        server.cap = 3;
        if (change == int(Change::growsEveryTry))
            server.beforeAnswer = [](ListServer& list, int answer) {
                if (answer % 2 == 0)
                    ++list.rows;
            };
        else
            server.beforeAnswer = [](ListServer& list, int answer) { list.cap = answer == 1 ? 3 : -1; };
        SupabaseClient client(optionsFor(server));
        PostgrestQuery query = client.from(QStringLiteral("items"));
        query.select();
        bool failed = false;
        try {
            awaitTask(query.execute());
        } catch (const std::runtime_error&) {
            failed = true;
        }
        QVERIFY(failed);
    }

    // The pages after the first follow in the read's total order, by offset.
    void laterPagesAskForTheirRangeInTheSameOrder()
    {
        ListServer server;
        server.rows = 7;
        server.cap = 3;
        SupabaseClient client(optionsFor(server));
        PostgrestQuery query = client.from(QStringLiteral("items"));
        query.select().order(QStringLiteral("n"));
        awaitTask(query.execute());
        QCOMPARE(server.requests.size(), 4);
        for (const QUrlQuery& request : server.requests)
            QCOMPARE(request.queryItemValue(QStringLiteral("order")), QStringLiteral("n.desc.nullslast,id.desc.nullslast"));
        QVERIFY(!server.requests[0].hasQueryItem(QStringLiteral("limit")));
        QCOMPARE(server.requests[1].queryItemValue(QStringLiteral("offset")), QStringLiteral("3"));
        QCOMPARE(server.requests[1].queryItemValue(QStringLiteral("limit")), QStringLiteral("3"));
        QCOMPARE(server.requests[2].queryItemValue(QStringLiteral("offset")), QStringLiteral("6"));
        QCOMPARE(server.requests[2].queryItemValue(QStringLiteral("limit")), QStringLiteral("1"));
        QCOMPARE(server.requests[3].queryItemValue(QStringLiteral("limit")), QStringLiteral("1")); // the count at the end
    }
};

QTEST_GUILESS_MAIN(TestListPager)
#include "test_list_pager.moc"
