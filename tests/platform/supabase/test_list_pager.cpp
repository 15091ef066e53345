// A list read gets every row of a list whatever cap the back end puts on one answer, and fails
// rather than hand over part of a list as the whole. A scripted data interface on a local port
// answers each page from a numbered list, stating its length or not, and changes the list on
// demand between two pages, which the real back end cannot be made to do at a chosen moment.
#include "platform/supabase/http_transport.h"
#include "platform/supabase/list_parts.h"
#include "platform/supabase/postgrest_query.h"
#include "platform/supabase/supabase_client.h"

#include "support/await_task.h"
#include "support/scripted_list_server.h"

#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

SupabaseClientOptions optionsFor(const ScriptedListServer& server)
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

// What a read of `rows` rows may ask at most: about one request for each cap's worth of them, and a
// few more (the first answer, the first row of each run read side by side);
// twice that for a read that starts over. How the pager spends them is its own affair.
int requestBound(int rows, int cap, int limit, bool startsOver)
{
    const int taken = limit > 0 ? std::min(rows, limit) : rows;
    const int pages = cap > 0 ? std::max(1, (taken + cap - 1) / cap) : 1;
    const int once = pages + pages / 4 + 2;
    return startsOver ? 2 * once : once;
}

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
        QTest::addColumn<bool>("startsOver");
        QTest::newRow("no cap: one answer") << 10 << 0 << true << 0 << int(Change::none) << 10 << false;
        QTest::newRow("capped at 3, counted, and counted again by the last page")
            << 10 << 3 << true << 0 << int(Change::none) << 10 << false;
        QTest::newRow("a long list: runs side by side") << 100 << 3 << true << 0 << int(Change::none) << 100 << false;
        QTest::newRow("a long list that grows during the read")
            << 100 << 3 << true << 0 << int(Change::growsOnce) << 101 << true;
        QTest::newRow("capped at exactly the length") << 3 << 3 << true << 0 << int(Change::none) << 3 << false;
        QTest::newRow("capped at 1") << 5 << 1 << true << 0 << int(Change::none) << 5 << false;
        QTest::newRow("empty list") << 0 << 3 << true << 0 << int(Change::none) << 0 << false;
        QTest::newRow("not counted: read on until an empty page")
            << 10 << 3 << false << 0 << int(Change::none) << 10 << false;
        QTest::newRow("not counted, no cap") << 4 << 0 << false << 0 << int(Change::none) << 4 << false;
        QTest::newRow("a limit of its own under a smaller cap")
            << 10 << 2 << true << 5 << int(Change::none) << 5 << false;
        QTest::newRow("a limit of its own, not counted") << 10 << 2 << false << 5 << int(Change::none) << 5 << false;
        QTest::newRow("the list grows between two pages: read again")
            << 10 << 3 << true << 0 << int(Change::growsOnce) << 11 << true;
        QTest::newRow("the cap shrinks during the read")
            << 10 << 4 << true << 0 << int(Change::capShrinks) << 10 << false;
    }
    void everyRowWhateverTheCap()
    {
        QFETCH(int, rows);
        QFETCH(int, cap);
        QFETCH(bool, counted);
        QFETCH(int, limit);
        QFETCH(int, change);
        QFETCH(int, expectedRows);
        QFETCH(bool, startsOver);
        const int bound = requestBound(std::max(rows, expectedRows), change == int(Change::capShrinks) ? 3 : cap, limit,
                                       change == int(Change::growsOnce));
        for (const bool streamed : {false, true}) {
            ScriptedListServer server;
            server.rows = rows;
            server.cap = cap;
            server.counted = counted;
            if (change == int(Change::growsOnce))
                server.beforeAnswer = [](ScriptedListServer& list, int answer) {
                    if (answer == 2)
                        ++list.rows;
                };
            if (change == int(Change::capShrinks))
                server.beforeAnswer = [](ScriptedListServer& list, int answer) {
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
                ListParts<Json> parts;
                awaitTask(query.forEachRow([&parts](std::size_t part, const Json& row) { parts.add(part, row); },
                                           [&parts, &restarts] {
                                               parts.clear();
                                               ++restarts;
                                           }));
                for (Json& row : std::move(parts).joined())
                    got.push_back(std::move(row));
            } else {
                got = awaitTask(query.execute());
            }
            QCOMPARE(idsOf(got), expectedIds(expectedRows));
            QVERIFY2(server.requests.size() <= bound,
                     qPrintable(QStringLiteral("%1 requests, at most %2").arg(server.requests.size()).arg(bound)));
            if (streamed)
                QCOMPARE(restarts > 0, startsOver);
        }
    }

    // The runs of a long list are read side by side and each answer is taken as it arrives: when
    // the later runs come back first, their rows are taken first, and the list still comes whole
    // and in its order.
    void rowsOfRunsThatArriveFirstKeepTheirPlace()
    {
        ScriptedListServer server;
        server.rows = 40;
        server.cap = 3; // the first answer holds rows 0 to 2; four runs read the rest from 3, 12, 21 and 30
        // The pages of the first two runs are held back (not the rows 11 and 20 that the later runs
        // start after).
        server.holdBack = [](int position) { return position >= 3 && position < 21 && position % 3 == 0 ? 150 : 0; };
        SupabaseClient client(optionsFor(server));
        PostgrestQuery query = client.from(QStringLiteral("items"));
        query.select();

        ListParts<Json> parts;
        std::vector<std::size_t> partsInArrival;
        awaitTask(query.forEachRow(
            [&](std::size_t part, const Json& row) {
                parts.add(part, row);
                partsInArrival.push_back(part);
            },
            [] { QFAIL("the read started over"); }));
        Json rows = Json::array();
        for (Json& row : std::move(parts).joined())
            rows.push_back(std::move(row));
        QCOMPARE(idsOf(rows), expectedIds(40));
        // Rows of the runs held back were taken after rows of the later runs.
        const auto firstOf = [&](std::size_t part) {
            return std::find(partsInArrival.begin(), partsInArrival.end(), part) - partsInArrival.begin();
        };
        QVERIFY(firstOf(3) < firstOf(1));
        QVERIFY(firstOf(4) < firstOf(2));

        QCOMPARE(idsOf(awaitTask(query.execute())), expectedIds(40));
    }

    // While the rows of an answer are read here, the back end is already asked for the next page:
    // the rest of the list while the first answer's rows are taken, the next page of a run while
    // the rows of its last one are.
    void theNextPageIsOnItsWayWhileTheRowsOfAnAnswerAreTaken()
    {
        ScriptedListServer server;
        server.rows = 7;
        server.cap = 3; // the first answer holds rows 0 to 2; one run reads 3 to 5, then 6
        SupabaseClient client(optionsFor(server));
        PostgrestQuery query = client.from(QStringLiteral("items"));
        query.select();
        std::vector<int> inFlight;
        QStringList ids;
        awaitTask(query.forEachRow(
            [&](std::size_t, const Json& row) {
                ids << QString::fromStdString(row.at("id").get<std::string>());
                inFlight.push_back(HttpTransport::requestsInFlight());
            },
            [] { QFAIL("the read started over"); }));
        QCOMPARE(ids, expectedIds(7));
        for (std::size_t row = 0; row < 6; ++row)
            QVERIFY2(inFlight[row] > 0, qPrintable(QStringLiteral("row %1 was taken with no page asked for").arg(row)));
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
        ScriptedListServer server;
        server.rows = 10;
        server.cap = 3;
        if (change == int(Change::growsEveryTry))
            server.beforeAnswer = [](ScriptedListServer& list, int answer) {
                if (answer % 2 == 0)
                    ++list.rows;
            };
        else
            server.beforeAnswer = [](ScriptedListServer& list, int answer) { list.cap = answer == 1 ? 3 : -1; };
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

    // The pages after the first follow in the read's total order, each after the last row read:
    // the first sort key bounded (so that the back end starts the page there), then the rows
    // after that row's ties.
    void laterPagesAskForTheRowsAfterTheLastOne()
    {
        ScriptedListServer server;
        server.rows = 7;
        server.cap = 3;
        SupabaseClient client(optionsFor(server));
        PostgrestQuery query = client.from(QStringLiteral("items"));
        query.select().order(QStringLiteral("n"));
        const Json rows = awaitTask(query.execute());
        QCOMPARE(idsOf(rows), expectedIds(7));
        // The first page, two more, and the list counted once more beside the last of them: the
        // whole list, not the rows after a row.
        QCOMPARE(server.requests.size(), 4);
        QVERIFY(server.countsAsked[0]);
        const qsizetype closing = server.countsAsked.lastIndexOf(true);
        QVERIFY(closing >= 2);
        QVERIFY(!server.requests[closing].hasQueryItem(QStringLiteral("n")));
        QCOMPARE(server.requests[closing].queryItemValue(QStringLiteral("limit")), QStringLiteral("1"));
        QCOMPARE(server.countsAsked.count(true), 2);
        const int lastPage = closing == 2 ? 3 : 2;
        for (const QUrlQuery& request : server.requests)
            QCOMPARE(request.queryItemValue(QStringLiteral("order")),
                     QStringLiteral("n.desc.nullslast,id.desc.nullslast"));
        QVERIFY(!server.requests[1].hasQueryItem(QStringLiteral("offset")));
        QVERIFY(!server.requests[lastPage].hasQueryItem(QStringLiteral("offset")));
        QVERIFY(!server.requests[0].hasQueryItem(QStringLiteral("limit")));
        const auto filter = [&](int request, const QString& name) {
            return server.requests[request].queryItemValue(name, QUrl::FullyDecoded);
        };
        QCOMPARE(filter(1, QStringLiteral("n")), QStringLiteral("lte.2"));
        QCOMPARE(filter(1, QStringLiteral("or")), QStringLiteral("(n.lt.2,and(n.eq.2,id.lt.\"id-0002\"))"));
        QCOMPARE(filter(1, QStringLiteral("limit")), QStringLiteral("3"));
        QCOMPARE(filter(lastPage, QStringLiteral("n")), QStringLiteral("lte.5"));
        QCOMPARE(filter(lastPage, QStringLiteral("or")), QStringLiteral("(n.lt.5,and(n.eq.5,id.lt.\"id-0005\"))"));
        QCOMPARE(filter(lastPage, QStringLiteral("limit")), QStringLiteral("1"));
    }
};

QTEST_GUILESS_MAIN(TestListPager)
#include "test_list_pager.moc"
