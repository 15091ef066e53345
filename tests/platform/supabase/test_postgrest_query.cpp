#include "platform/supabase/in_filter_values.h"
#include "platform/supabase/list_read_plan.h"
#include "platform/supabase/postgrest_query.h"
#include "platform/supabase/supabase_client.h"

#include <QTest>

namespace {

SupabaseClientOptions offlineOptions()
{
    SupabaseClientOptions options;
    options.url = QUrl(QStringLiteral("http://127.0.0.1:9"));
    options.publishableKey = QStringLiteral("key");
    options.sessionStorageKey = QStringLiteral("test-postgrest-query");
    return options;
}

QString queryOf(const PostgrestQuery& query)
{
    return QString::fromLatin1(encodedQuery(query.parameters()));
}

QStringList ids(int count, const QString& prefix)
{
    QStringList result;
    for (int i = 0; i < count; ++i)
        result << QStringLiteral("%1%2").arg(prefix).arg(i, 4, 10, QLatin1Char('0'));
    return result;
}

} // namespace

class TestPostgrestQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queryString_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("expected");
        QTest::newRow("select without blanks, filters in order, two sort keys")
            << 0
            << "select=*,units(id,tenancies(state))&workspace_id=eq.w1&archived_at=is.null"
               "&order=transaction_date.desc.nullslast,created_at.desc.nullslast";
        QTest::newRow("values are URL-encoded") << 1 << "select=*&name=eq.A%20%26%20B%3Dc%2B%23%3F%2F";
        QTest::newRow("a limit of its own") << 2 << "select=workspaces(*)&profile_id=eq.u-1&limit=1";
        QTest::newRow("in items quoted where reserved characters appear")
            << 3 << "select=*&rent_charge_id=in.(a-1,%22b,c%22,%22d.e%22,%22f(g)%22,%22h%5C%22i%22,%22%22)";
        QTest::newRow("non-ASCII text") << 4 << "select=*&full_name=eq.%E0%A4%B0%E0%A4%BE%E0%A4%AE";
        QTest::newRow("in items with blanks, colons and backslashes quoted; other letters not")
            << 5 << "select=*&id=in.(%22a%20b%22,%22c%3Ad%22,%22e%5C%5Cf%22,%22g%09h%22,%22i%C2%A0j%22,%C3%A9)";
    }
    void queryString()
    {
        QFETCH(int, shape);
        QFETCH(QString, expected);
        SupabaseClient client(offlineOptions());
        PostgrestQuery query = client.from(QStringLiteral("t"));
        switch (shape) {
        case 0:
            query.select(QStringLiteral("*, units(id, tenancies(state))"))
                .eq(QStringLiteral("workspace_id"), QStringLiteral("w1"))
                .isNull(QStringLiteral("archived_at"))
                .order(QStringLiteral("transaction_date"))
                .order(QStringLiteral("created_at"));
            break;
        case 1:
            query.select().eq(QStringLiteral("name"), QStringLiteral("A & B=c+#?/"));
            break;
        case 2:
            query.select(QStringLiteral("workspaces(*)"))
                .eq(QStringLiteral("profile_id"), QStringLiteral("u-1"))
                .limit(1);
            break;
        case 3:
            query.select().in(QStringLiteral("rent_charge_id"),
                              {QStringLiteral("a-1"), QStringLiteral("b,c"), QStringLiteral("d.e"),
                               QStringLiteral("f(g)"), QStringLiteral("h\"i"), QString()});
            break;
        case 4:
            query.select().eq(QStringLiteral("full_name"), QStringLiteral("राम"));
            break;
        case 5:
            query.select().in(QStringLiteral("id"),
                              {QStringLiteral("a b"), QStringLiteral("c:d"), QStringLiteral("e\\f"),
                               QStringLiteral("g\th"), QStringLiteral("i\u00a0j"), QStringLiteral("\u00e9")});
            break;
        }
        QCOMPARE(queryOf(query), expected);
    }

    void requestUrlKeepsEncoding()
    {
        const QUrl url = urlWithQuery(QUrl(QStringLiteral("http://127.0.0.1:54321/")), QStringLiteral("/rest/v1/t"),
                                      "select=*&id=in.(%22a%2Cb%22,c)&name=eq.x%26y");
        QCOMPARE(url.toEncoded(),
                 QByteArray("http://127.0.0.1:54321/rest/v1/t?select=*&id=in.(%22a%2Cb%22,c)&name=eq.x%26y"));
    }

    void encodedLengthIsTheEncodingsLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("keep");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("unreserved") << QStringLiteral("Az09-._~") << QByteArray();
        QTest::newRow("punctuation, encoded") << QStringLiteral("*(),&= %") << QByteArray();
        QTest::newRow("punctuation, kept") << QStringLiteral("*(),&= %") << QByteArray("*(),");
        QTest::newRow("control characters") << QStringLiteral("\t\n\x7f") << QByteArray();
        QTest::newRow("two-byte letters") << QStringLiteral("é\u00a0") << QByteArray();
        QTest::newRow("three-byte letters") << QStringLiteral("राम") << QByteArray();
        QTest::newRow("a character outside the first plane") << QStringLiteral("a\U0001F600b") << QByteArray();
        QTest::newRow("a lone high surrogate")
            << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")) << QByteArray();
        QTest::newRow("a high surrogate at the end") << (QStringLiteral("a") + QChar(0xD83D)) << QByteArray();
        QTest::newRow("a lone low surrogate") << (QChar(0xDC00) + QStringLiteral("z")) << QByteArray();
    }
    void encodedLengthIsTheEncodingsLength()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, keep);
        QCOMPARE(percentEncodedLength(text, keep), percentEncoded(text, keep).size());
    }

    void queryAtTheLengthLimitIsNotSplit()
    {
        SupabaseClient client(offlineOptions());
        QStringList items = ids(60, QStringLiteral("c-"));
        items << QStringLiteral("a,b") << QStringLiteral("राम") << QStringLiteral("x\"y") << QString();
        PostgrestQuery query = client.from(QStringLiteral("t"));
        query.select().eq(QStringLiteral("name"), QStringLiteral("A & B")).in(QStringLiteral("id"), items);
        const int length = static_cast<int>(encodedQuery(query.parameters()).size());
        QCOMPARE(ListReadPlan::splitForQueryLength(query, length).size(), std::size_t(1));
        QVERIFY(ListReadPlan::splitForQueryLength(query, length - 1).size() > 1);
    }

    void inValuesSplitIntoBoundedParts()
    {
        const QStringList values = ids(500, QStringLiteral("3f2a9c1e-0000-4000-8000-00000000"));
        const int limit = 1000;
        const auto parts = splitInValues(values, limit);
        QVERIFY(parts.size() > 1);
        QStringList joined;
        for (const QStringList& part : parts) {
            QVERIFY(!part.isEmpty());
            QVERIFY(percentEncoded(inFilterValue(part), "*(),").size() <= limit);
            joined << part;
        }
        QCOMPARE(joined, values);
        // Greedy: every part but the last is full enough that one more item would not fit.
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            QStringList more = parts[i];
            more << parts[i + 1].front();
            QVERIFY(percentEncoded(inFilterValue(more), "*(),").size() > limit);
        }
    }

    void oversizedItemFormsItsOwnPart()
    {
        const QString huge(300, QLatin1Char('x'));
        const auto parts = splitInValues({QStringLiteral("a"), huge, QStringLiteral("b")}, 100);
        QCOMPARE(parts.size(), std::size_t(3));
        QCOMPARE(parts[1], QStringList{huge});
    }

    void emptyInListIsOneRead()
    {
        const auto parts = splitInValues({}, 100);
        QCOMPARE(parts.size(), std::size_t(1));
        QVERIFY(parts.front().isEmpty());
    }

    void longQuerySplitsOnItsLongestInFilter()
    {
        SupabaseClient client(offlineOptions());
        const QStringList many = ids(2000, QStringLiteral("c-"));
        PostgrestQuery query = client.from(QStringLiteral("payment_allocations"));
        query.select()
            .in(QStringLiteral("kind"), {QStringLiteral("rent"), QStringLiteral("other")})
            .in(QStringLiteral("rent_charge_id"), many);
        const auto parts = ListReadPlan::splitForQueryLength(query, 2000);
        QVERIFY(parts.size() > 5);
        QStringList seen;
        for (const PostgrestQuery& part : parts) {
            const QueryParameters parameters = part.parameters();
            QVERIFY(encodedQuery(parameters).size() <= 2000);
            QCOMPARE(parameters[1].second, QStringLiteral("in.(rent,other)"));
            QString items = parameters[2].second;
            QVERIFY(items.startsWith(QStringLiteral("in.(")));
            items = items.mid(4, items.size() - 5);
            seen << items.split(QLatin1Char(','));
        }
        QCOMPARE(seen, many);

        PostgrestQuery shortQuery = client.from(QStringLiteral("t"));
        shortQuery.select().in(QStringLiteral("id"), many.mid(0, 3));
        QCOMPARE(ListReadPlan::splitForQueryLength(shortQuery, 2000).size(), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestPostgrestQuery)
#include "test_postgrest_query.moc"
