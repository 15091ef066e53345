// List reads against services of the local back end that cap their answers at 1, 7, 500, 1,000 and
// 1,500 rows, and one without a cap: every read returns exactly the rows of the uncapped read, in
// the same order, for lists just around each cap and for long ones, plain, split on a long in-list
// and read without it. Under the hosted default of 1,000 rows also a list of 25,000 (its uncapped
// read is one answer that the service writes a part at a time).
#include "platform/supabase/list_parts.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "support/await_task.h"
#include "support/capped_service.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"

#include <QTest>
#include <QUuid>

#include <map>
#include <memory>
#include <set>

namespace {

constexpr int kCaps[] = {1, 7, 500, 1000, 1500};
constexpr int kLongList = 2500;
constexpr int kHostedCap = 1000;
constexpr int kVeryLongList = 25000;
// A list of 2,500 rows read one row an answer takes thousands of requests.
constexpr std::chrono::minutes kLongRead(5);

std::set<int> listSizes()
{
    std::set<int> sizes{0, 1, kLongList, kVeryLongList};
    for (const int cap : kCaps)
        sizes.insert({cap - 1, cap, cap + 1});
    return sizes;
}

QStringList idsOf(const Json& rows)
{
    QStringList ids;
    for (const Json& row : rows)
        ids << QString::fromStdString(row.at("id").get<std::string>());
    return ids;
}

} // namespace

class TestListReadsUnderCaps : public QObject {
    Q_OBJECT
private:
    QString m_email;
    std::map<int, QString> m_workspaceOfSize;
    std::map<int, std::unique_ptr<CappedService>> m_services; // by cap; 0: none
    std::map<int, std::unique_ptr<SupabaseClient>> m_clients; // the owner, signed in on each service

    SupabaseClient& clientFor(int cap) { return *m_clients.at(cap); }

    // The properties of a workspace, many of them tied on their sort key and some without one; the
    // keys hold quotes, commas, dots, parentheses and a backslash, which a read that goes on after
    // its last row writes back into its requests.
    PostgrestQuery propertiesOf(SupabaseClient& client, const QString& workspaceId)
    {
        PostgrestQuery query = client.from(QStringLiteral("properties"));
        query.select(QStringLiteral("id, name, location"))
            .eq(QStringLiteral("workspace_id"), workspaceId)
            .isNull(QStringLiteral("archived_at"))
            .order(QStringLiteral("location"));
        return query;
    }

private Q_SLOTS:
    void initTestCase()
    {
        std::unique_ptr<SupabaseClient> owner = LiveSignIn::newUserClient(QStringLiteral("caps.owner"), &m_email);
        const QString profile = owner->auth().currentUser()->id;
        // One workspace of the owner's for each length of list.
        for (const int size : listSizes()) {
            m_workspaceOfSize[size] = QUuid::createUuid().toString(QUuid::WithoutBraces);
            LiveClient::runSql(
                QStringLiteral("insert into public.workspaces (id, name) values (:'workspace', 'Caps ' || :'size');"
                               "insert into public.workspace_members (workspace_id, profile_id, role) "
                               "values (:'workspace', :'profile', 'owner');"
                               "insert into public.properties (workspace_id, name, location) "
                               "select :'workspace', 'Property ' || i, "
                               "case when i % 5 = 0 then null "
                               "else (array['Block \"A\", north', 'Block (B).2', 'Block C\\'])[i % 3 + 1] end "
                               "from generate_series(1, :size) i;"),
                {{QStringLiteral("workspace"), m_workspaceOfSize[size]},
                 {QStringLiteral("profile"), profile},
                 {QStringLiteral("size"), QString::number(size)}});
        }
        m_services[0] = std::make_unique<CappedService>(0);
        for (const int cap : kCaps)
            m_services[cap] = std::make_unique<CappedService>(cap);
        for (const auto& [cap, service] : m_services)
            m_clients[cap] = LiveSignIn::clientOf(m_email, service->url());
    }

    void everyRowInTheOrderOfAnUncappedRead_data()
    {
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("size");
        for (const int cap : kCaps) {
            for (const int size : std::set<int>{0, 1, cap - 1, cap, cap + 1, kLongList})
                QTest::addRow("cap %d, %d rows", cap, size) << cap << size;
        }
        QTest::addRow("cap %d, %d rows", kHostedCap, kVeryLongList) << kHostedCap << kVeryLongList;
        for (const int size : {0, 1, kLongList, kVeryLongList})
            QTest::addRow("no cap, %d rows", size) << 0 << size;
    }
    void everyRowInTheOrderOfAnUncappedRead()
    {
        QFETCH(int, cap);
        QFETCH(int, size);
        const QString workspace = m_workspaceOfSize.at(size);
        const Json expected = awaitTask(propertiesOf(clientFor(0), workspace).execute());
        QCOMPARE(expected.size(), std::size_t(size));

        const Json rows = awaitTask(propertiesOf(clientFor(cap), workspace).execute(), kLongRead);
        QCOMPARE(idsOf(rows), idsOf(expected));
        QVERIFY(rows == expected);

        if (cap > 0 && size / cap > 400)
            return; // thousands of one-row answers: read once, as above
        ListParts<Json> parts;
        int restarts = 0;
        awaitTask(propertiesOf(clientFor(cap), workspace)
                      .forEachRow([&parts](std::size_t part, const Json& row) { parts.add(part, row); },
                                  [&parts, &restarts] {
                                      parts.clear();
                                      ++restarts;
                                  }));
        Json streamed = Json::array();
        for (Json& row : std::move(parts).joined())
            streamed.push_back(std::move(row));
        QVERIFY(streamed == expected);
        QCOMPARE(restarts, 0);
    }

    // A read too long for one URL is split on its in-list, and one that would take too many parts
    // is read without it and the rows outside it dropped: complete under every cap too.
    void longInListsUnderACap_data()
    {
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("allColumns");
        for (const int cap : {7, 500, 1000, 1500}) {
            QTest::addRow("cap %d, split on 300 ids", cap) << cap << kLongList << 300 << false;
            QTest::addRow("cap %d, 2,000 ids read without the list", cap) << cap << kLongList << 2000 << true;
        }
        QTest::addRow("cap %d, 25,000 rows, split on 2,000 ids", kHostedCap)
            << kHostedCap << kVeryLongList << 2000 << false;
        QTest::addRow("cap %d, 25,000 rows, every id, read without the list", kHostedCap)
            << kHostedCap << kVeryLongList << kVeryLongList << true;
    }
    void longInListsUnderACap()
    {
        QFETCH(int, cap);
        QFETCH(int, size);
        QFETCH(int, items);
        QFETCH(bool, allColumns);
        const QString workspace = m_workspaceOfSize.at(size);
        const QStringList every = idsOf(awaitTask(propertiesOf(clientFor(0), workspace).execute()));
        QStringList wanted;
        // Every id once, in an order of their own (7 is prime to the lengths read).
        for (int i = 0; wanted.size() < items; i += 1)
            wanted << every[(i * 7) % every.size()];
        const auto read = [&](SupabaseClient& client) {
            PostgrestQuery query = client.from(QStringLiteral("properties"));
            query.select(allColumns ? QStringLiteral("*") : QStringLiteral("id, name, location"))
                .eq(QStringLiteral("workspace_id"), workspace)
                .in(QStringLiteral("id"), wanted)
                .order(QStringLiteral("location"))
                .order(QStringLiteral("name"));
            return awaitTask(query.execute(), kLongRead);
        };
        const Json expected = read(clientFor(0));
        QCOMPARE(expected.size(), std::size_t(items));
        const Json rows = read(clientFor(cap));
        QCOMPARE(idsOf(rows), idsOf(expected));
    }
};

QTEST_GUILESS_MAIN(TestListReadsUnderCaps)
#include "live_test_list_reads_under_caps.moc"
