// Long list answers of a service without a cap: their rows are fetched and written a part at a time,
// and what arrives is PostgreSQL's own text of the rows, byte for byte, with the range a whole
// answer states. The database connections of such answers go back to the pool however they end.
#include "service_fixture.h"

#include "support/capped_service.h"

#include <QTest>

using namespace servicetest;

namespace {

constexpr int kRows = 25000;

const std::string& table()
{
    static const std::string name = uniqueName("streamed_");
    return name;
}

std::string path(const std::string& query)
{
    return "/rest/v1/" + table() + "?" + query;
}

} // namespace

class LiveTestStreamedAnswers : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CappedService> m_uncapped; // a pool of 4 connections

    ServiceClient client() { return ServiceClient(ServiceClient::At{m_uncapped->url().toStdString()}); }

    // PostgreSQL's own text of the rows the condition and order pick, as the service writes a list.
    static std::string postgresText(const std::string& tail)
    {
        Database db;
        db.exec("set timezone = 'UTC'; set datestyle = 'ISO, MDY'");
        return db.scalar("select coalesce('[' || string_agg(row_to_json(_k)::text, E', \\n ') || ']', '[]') from "
                         "(select * from public." +
                         table() + " " + tail + ") _k");
    }

private slots:
    void initTestCase()
    {
        Database db;
        const std::string t = table();
        db.exec(
            "create table public." + t +
            " (id int primary key, label text, amount numeric(12,2), due date, "
            "at timestamptz, doc jsonb, paid boolean);"
            "insert into public." +
            t +
            " select i, case when i % 7 = 0 then null else E'row \"' || i || E'\"\\n' end, "
            "i * 1.25, date '2025-01-01' + i % 400, timestamptz '2025-01-01 00:00:00+00' + i * interval '1 minute', "
            "jsonb_build_object('i', i, 'even', i % 2 = 0), i % 3 = 0 from generate_series(1, " +
            std::to_string(kRows) +
            ") i;"
            "alter table public." +
            t +
            " enable row level security;"
            "create policy everyone on public." +
            t +
            " using (true);"
            "grant select on public." +
            t + " to anon, authenticated;");
        m_uncapped = std::make_unique<CappedService>(0);
    }

    void cleanupTestCase()
    {
        m_uncapped.reset();
        Database db;
        db.exec("drop table if exists public." + table());
    }

    void longAnswersAreTheDatabasesOwnText_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("counted");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("range");
        QTest::newRow("every row") << "select=*&order=id.asc"
                                   << "order by id" << false << 200 << "0-24999/*";
        QTest::newRow("every row, counted") << "select=*&order=id.desc"
                                            << "order by id desc" << true << 200 << "0-24999/25000";
        QTest::newRow("a long page, counted")
            << "select=*&order=id.asc&limit=20000&offset=1500"
            << "order by id limit 20000 offset 1500" << true << 206 << "1500-21499/25000";
        QTest::newRow("exactly two parts") << "select=*&order=id.asc&limit=2000"
                                           << "order by id limit 2000" << false << 200 << "0-1999/*";
        QTest::newRow("one part and one row") << "select=*&order=id.asc&id=lt.1002"
                                              << "where id < 1002 order by id" << false << 200 << "0-1000/*";
        QTest::newRow("short, in one part") << "select=*&order=id.asc&id=lt.11"
                                            << "where id < 11 order by id" << true << 200 << "0-9/10";
        QTest::newRow("nothing") << "select=*&id=lt.0"
                                 << "where id < 0" << false << 200 << "*/*";
    }
    void longAnswersAreTheDatabasesOwnText()
    {
        QFETCH(QString, query);
        QFETCH(QString, tail);
        QFETCH(bool, counted);
        QFETCH(int, status);
        QFETCH(QString, range);
        Headers headers;
        if (counted)
            headers.emplace("Prefer", "count=exact");
        const Reply reply = client().get(path(query.toStdString()), headers);
        QCOMPARE(reply.status, status);
        QCOMPARE(QString::fromStdString(reply.header("Content-Range")), range);
        const std::string expected = postgresText(tail.toStdString());
        QCOMPARE(reply.body.size(), expected.size());
        QVERIFY(reply.body == expected);
    }

    // A long answer goes out as it is written, not as one body of a known length.
    void aLongAnswerIsSentInParts()
    {
        const Reply reply = client().get(path("select=id&order=id.asc"));
        QCOMPARE(reply.status, 200);
        QCOMPARE(QString::fromStdString(reply.header("Transfer-Encoding")), QStringLiteral("chunked"));
        QCOMPARE(reply.json().size(), std::size_t(kRows));
    }

    // Answers read to the end and answers the client walks away from both give their connection
    // back: with a pool of 4, more of them than that in a row still get answers.
    void connectionsGoBackHoweverTheAnswerEnds()
    {
        for (int i = 0; i < 6; ++i) {
            httplib::Client walkAway(m_uncapped->url().toStdString());
            std::size_t received = 0;
            const auto cut =
                walkAway.Get(path("select=*&order=id.asc").c_str(), {{"apikey", setting("SUPABASE_PUBLISHABLE_KEY")}},
                             [&received](const char*, std::size_t length) {
                                 received += length;
                                 return received < 4096;
                             });
            QVERIFY(!cut);
        }
        for (int i = 0; i < 6; ++i)
            QCOMPARE(client().get(path("select=id&order=id.asc")).json().size(), std::size_t(kRows));
    }
};

QTEST_GUILESS_MAIN(LiveTestStreamedAnswers)
#include "live_test_streamed_answers.moc"
