// The filters of the rows after the last one read, in the order of a read: the first key bounded,
// ties broken by the keys after it, nulls last in each, texts quoted inside a group.
#include "platform/supabase/rows_after.h"

#include <QTest>

Q_DECLARE_METATYPE(std::vector<SortKey>)
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(RowsAfter)

class TestRowsAfter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filters_data()
    {
        QTest::addColumn<std::vector<SortKey>>("keys");
        QTest::addColumn<Json>("last");
        QTest::addColumn<RowsAfter>("step");
        QTest::addColumn<QStringList>("expected"); // name=value; empty: goes on by position
        const std::vector<SortKey> byId{{QStringLiteral("id"), true}};
        const std::vector<SortKey> byDue{{QStringLiteral("due_date"), true}, {QStringLiteral("id"), true}};
        const std::vector<SortKey> byCreated{{QStringLiteral("created_at"), false}, {QStringLiteral("id"), true}};
        const std::vector<SortKey> threeKeys{
            {QStringLiteral("a"), false}, {QStringLiteral("b"), true}, {QStringLiteral("id"), true}};

        QTest::newRow("the unique key alone")
            << byId << Json::array({"u7"}) << RowsAfter::row << QStringList{"id=lt.u7"};
        QTest::newRow("ties on the due date, then by id")
            << byDue << Json::array({"2026-12-05", "u7"}) << RowsAfter::row
            << QStringList{"due_date=lte.2026-12-05",
                           R"(or=(due_date.lt."2026-12-05",and(due_date.eq."2026-12-05",id.lt."u7")))"};
        QTest::newRow("ascending: bounded from below")
            << byCreated << Json::array({"2026-01-05T10:00:00.5+00:00", "u7"}) << RowsAfter::row
            << QStringList{
                   "created_at=gte.2026-01-05T10:00:00.5+00:00",
                   R"(or=(created_at.gt."2026-01-05T10:00:00.5+00:00",and(created_at.eq."2026-01-05T10:00:00.5+00:00",id.lt."u7")))"};
        QTest::newRow("the rows without a first key, once those with one have run out")
            << byDue << Json::array({"2026-12-05", "u7"}) << RowsAfter::nullsOfFirstKey
            << QStringList{"due_date=is.null"};
        QTest::newRow("among the rows without a first key") << byDue << Json::array({nullptr, "u7"}) << RowsAfter::row
                                                            << QStringList{"due_date=is.null", R"(and=(id.lt."u7"))"};
        QTest::newRow("a middle key's nulls come after its values")
            << threeKeys << Json::array({3, "x", "u7"}) << RowsAfter::row
            << QStringList{"a=gte.3", R"(or=(a.gt.3,and(a.eq.3,or(b.lt."x",b.is.null,and(b.eq."x",id.lt."u7")))))"};
        QTest::newRow("a middle key that is null")
            << threeKeys << Json::array({3, nullptr, "u7"}) << RowsAfter::row
            << QStringList{"a=gte.3", R"(or=(a.gt.3,and(a.eq.3,and(b.is.null,id.lt."u7"))))"};
        QTest::newRow("quotes and backslashes in a text")
            << byDue << Json::array({"Block \"A\", (1.5)\\", "u7"}) << RowsAfter::row
            << QStringList{"due_date=lte.Block \"A\", (1.5)\\",
                           "or=(due_date.lt.\"Block \\\"A\\\", (1.5)\\\\\",and(due_date.eq.\"Block \\\"A\\\", "
                           "(1.5)\\\\\",id.lt.\"u7\"))"};
        QTest::newRow("truth values") << byDue << Json::array({true, "u7"}) << RowsAfter::row
                                      << QStringList{"due_date=lte.true",
                                                     R"(or=(due_date.lt.true,and(due_date.eq.true,id.lt."u7")))"};
        QTest::newRow("a fraction: by position")
            << byDue << Json::array({1.5, "u7"}) << RowsAfter::row << QStringList{};
        QTest::newRow("a null unique key: by position")
            << byId << Json::array({nullptr}) << RowsAfter::row << QStringList{};
        QTest::newRow("a unique key has no nulls to go on with")
            << byId << Json::array({"u7"}) << RowsAfter::nullsOfFirstKey << QStringList{};
        QTest::newRow("no row yet") << byDue << Json::array() << RowsAfter::row << QStringList{};
    }
    void filters()
    {
        QFETCH(std::vector<SortKey>, keys);
        QFETCH(Json, last);
        QFETCH(RowsAfter, step);
        QFETCH(QStringList, expected);
        const std::vector<Json> values(last.begin(), last.end());
        const std::optional<QueryParameters> filters = rowsAfterFilters(keys, values, step);
        QStringList got;
        if (filters) {
            for (const auto& [name, value] : *filters)
                got << name + QLatin1Char('=') + value;
        }
        QCOMPARE(got, expected);
        QCOMPARE(filters.has_value(), !expected.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRowsAfter)
#include "test_rows_after.moc"
