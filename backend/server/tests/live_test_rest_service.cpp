// The data interface over HTTP against tables of its own (created in `public` under a random
// prefix, with row-level security that lets everyone in): reads with embeds, filters, order,
// paging, the object form, writes with representations, error shapes and bad input.
#include "service_fixture.h"

#include "crypto.h"

#include <QTest>

using namespace servicetest;
using nlohmann::json;

namespace {

// Sent with a read or write, this asks for the one matching row as a bare JSON object instead of
// an array. A result of zero or several rows is then answered with 406.
const Headers kObject{{"Accept", "application/vnd.pgrst.object+json"}};
// Asks a write to answer with the stored rows. Without it a successful insert gives 201 with an
// empty body and an update gives 204, as the tests below check.
const Headers kRepresentation{{"Prefer", "return=representation"}};

const std::string& prefix()
{
    // A function-local static is set on the first call and kept for the life of the process, so
    // the table names built from it stay the same from creation to drop, while another run gets
    // its own.
    static const std::string value = uniqueName("svc_");
    return value;
}
std::string owners()
{
    // The name goes unquoted into SQL and unchanged into request paths. PostgreSQL folds unquoted
    // names to lower case, so the prefix must have no upper-case letters for the two to name the
    // same table.
    return prefix() + "_owners";
}
std::string items()
{
    return prefix() + "_items";
}
std::string parts()
{
    return prefix() + "_parts";
}
std::string bulk()
{
    return prefix() + "_bulk";
}
std::string kinds()
{
    // Unlike the other four tables, this one is created by the single test that reads it. That
    // test also derives the names of an enum type and a domain from it.
    return prefix() + "_kinds";
}
std::string path(const std::string& table, const std::string& query = std::string())
{
    // The query is appended as it stands, so callers must percent-encode values beforehand. An
    // empty query leaves out the question mark as well.
    if (query.empty())
        return "/rest/v1/" + table;
    return "/rest/v1/" + table + "?" + query;
}

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase before them and
// cleanupTestCase after them. A slot whose name ends in _data fills a table of cases, and the slot
// without the suffix runs once per row. The tests share the tables, so they depend on each other's
// tidiness: owners must hold exactly the ids 1, 2 and 3 whenever a test ends, because several
// tests count or compare them. New owners are therefore deleted again, while the rows added to
// items keep ids from 20 upwards and stay.
class LiveTestRestService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Database db;
        const std::string o = owners(), i = items(), p = parts(), b = bulk();
        // Tables are created in the order of their foreign keys: owners, then items, then parts.
        // The check constraint gets a name of its own, which an error test later looks for. The
        // rows are chosen for edge cases: a name with a comma, a rank and dates that are null, an
        // item without an owner, an owner without items. The bulk table gets 1005 rows, five more
        // than the 1000 a single read returns.
        db.exec("create table public." + o +
                " (id bigint primary key, name text unique, rank int, "
                "born date, amount numeric(12,2), seen timestamp, at timestamptz, doc jsonb, "
                "constraint " +
                o +
                "_rank_chk check (rank is null or rank >= 0));"
                "create table public." +
                i + " (id bigint primary key, owner_id bigint references public." + o +
                ", label text not null);"
                "create table public." +
                p + " (id bigint primary key, item_id bigint not null references public." + i +
                ", note text);"
                "create table public." +
                b +
                " (n int primary key);"
                "insert into public." +
                o +
                " values "
                "(1, 'ann', 2, '2025-03-05', 1234.50, '2025-03-05 14:30:07.123', '2025-03-05 10:20:30.5+00', "
                "'{\"z\": 1, \"a\": [true, null]}'),"
                "(2, 'bob', null, null, null, null, null, null),"
                "(3, 'cy,d', 5, null, 7, null, null, null);"
                "insert into public." +
                i +
                " values (10, 1, 'first'), (11, 1, 'second'), (12, null, 'orphan');"
                "insert into public." +
                p +
                " values (100, 10, 'bolt');"
                "insert into public." +
                b + " select generate_series(1, 1005);");
        // With row-level security on, a table without a policy shows its rows to no ordinary role,
        // so the policy opens reading (using) and writing (with check). No delete is granted,
        // which is why tests that tidy up do so over the direct database connection.
        for (const auto& t : {o, i, p, b})
            db.exec("alter table public." + t +
                    " enable row level security;"
                    "create policy everyone on public." +
                    t +
                    " using (true) with check (true);"
                    "grant select, insert, update on public." +
                    t + " to anon, authenticated;");
    }

    void cleanupTestCase()
    {
        Database db;
        // Naming the tables in one statement lets PostgreSQL drop them despite the foreign keys
        // between them. The enum and the domain go afterwards, since a type still used by a column
        // can't be dropped. The "if exists" matters when a run covers just some of the tests and
        // the table of kinds was never made.
        db.exec("drop table if exists public." + parts() + ", public." + items() + ", public." + owners() +
                ", public." + bulk() + ", public." + kinds() +
                ";"
                "drop type if exists public." +
                kinds() + "_mood; drop domain if exists public." + kinds() + "_count");
    }

    // The service writes the records of a read itself; they must be PostgreSQL's own text of them,
    // byte for byte, for every kind of column and the values at their edges.
    void recordsAreWrittenAsPostgresWritesThem()
    {
        Database db;
        const std::string k = kinds();
        // Row 1 holds extremes and characters that JSON must escape, row 2 is null in every column
        // but its key, row 3 holds empty and negative values, and row 4 has text that merely looks
        // like JSON, 1e30 and a five-digit year. The last column has a double quote in its name,
        // so keys need escaping too. The largest bigint, 9223372036854775807, would lose digits if
        // it went through a double. The json column keeps its two blanks after the colon, whereas
        // jsonb prints one.
        db.exec("create type public." + k +
                "_mood as enum ('low', 'high');"
                "create domain public." +
                k +
                "_count as int check (value >= 0);"
                "create table public." +
                k +
                " (id int primary key, t text, v varchar(4), c char(3), u uuid, "
                "b boolean, s smallint, i bigint, n numeric, nm numeric(12,2), r real, f double precision, "
                "d date, ts timestamp(3), tz timestamptz, j json, jb jsonb, a text[], iv interval, "
                "e public." +
                k + "_mood, dm public." + k +
                "_count, \"od\"\"d key\" int);"
                "insert into public." +
                k +
                " values "
                "(1, E'q\"uote\\\\back\\nnl\\ttab\\x01\\x1f\\x7f \u00e9 \U0001F600', 'ab', 'x', "
                "'6f1c2b3a-0000-4000-8000-00000000000a', true, -32768, 9223372036854775807, 'NaN', 1234.50, "
                "'Infinity', '-0', 'infinity', '0044-03-15 10:00:00.123 BC', '0044-03-15 10:00:00+00 BC', "
                "'{\"k\":  [1, 2]}', '{\"k\":  [1, 2]}', '{x,\"y z\",NULL}', '1 day 02:00', 'high', 7, 1),"
                "(2, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, "
                "null, null, null, null, null, null),"
                "(3, '', '', '', null, false, 0, -1, '-1.50', -0.01, '-Infinity', 1.5e300, '0044-03-15 BC', "
                "'infinity', '-infinity', 'null', '[]', '{}', '-3 mons', 'low', 0, null),"
                "(4, '{\"not\": json}', null, null, null, null, null, null, 1e30, null, 'NaN', 1e-7, "
                "'10000-01-01', '2025-03-05 14:30:07', '2025-03-05 10:20:30.123456+05:30', '1.5', '\"s\"', "
                "null, null, null, null, null);"
                "alter table public." +
                k +
                " enable row level security;"
                "create policy everyone on public." +
                k +
                " using (true);"
                "grant select on public." +
                k + " to anon, authenticated;");
        // The expected text is made on this connection, and a timestamptz is printed in the
        // session's time zone. Under UTC the value 10:20:30.123456+05:30 becomes
        // 04:50:30.123456+00:00; another zone here would make the comparison fail although the
        // service was right.
        db.exec("set timezone = 'UTC'; set datestyle = 'ISO, MDY'");
        // The alias _k stands for the whole row, so row_to_json(_k) turns each record into one
        // object with its keys in column order.
        const std::string rows = "(select * from public." + k + " order by id) _k";
        // Records are joined by a comma, a blank, a line break and another blank inside square
        // brackets. The service uses the same separators, so the whole body can be compared as one
        // string.
        const std::string expected =
            db.scalar("select '[' || string_agg(row_to_json(_k)::text, E', \\n ') || ']' from " + rows);

        ServiceClient client;
        const auto all = client.get(path(k, "select=*&order=id.asc"));
        QCOMPARE(all.status, 200);
        // Raw bodies are compared because parsing would hide differences: 1234.50 and 1234.5 are
        // the same number once parsed.
        QCOMPARE(QString::fromStdString(all.body), QString::fromStdString(expected));

        // The object form must give the same record text without the enclosing brackets.
        const auto one = client.get(path(k, "id=eq.1"), kObject);
        QCOMPARE(one.status, 200);
        QCOMPARE(QString::fromStdString(one.body),
                 QString::fromStdString(db.scalar("select row_to_json(_k)::text from " + rows + " where id = 1")));
    }

    void embedsNestBothWays()
    {
        ServiceClient client;
        // The "items:" before the table name renames the embed in the answer. The inner embed has
        // no such alias and so appears under its table's own name, which is why the loop reads
        // item[parts()].
        const auto down =
            client.get(path(owners(), "select=id,items:" + items() + "(label," + parts() + "(note))&id=eq.1"));
        QCOMPARE(down.status, 200);
        const auto rows = down.json();
        QCOMPARE(rows.size(), std::size_t(1));
        const auto& embedded = rows[0]["items"];
        QVERIFY(embedded.is_array());
        QCOMPARE(embedded.size(), std::size_t(2));
        // No order was asked for the embedded list, so the items are told apart by label rather
        // than by position. Item 10 ("first") has the part "bolt"; item 11 has none and must show
        // an empty array, not null or a missing key.
        for (const auto& item : embedded) {
            QVERIFY(item[parts()].is_array());
            if (item["label"] == "first")
                QVERIFY(item[parts()][0]["note"] == "bolt");
            else
                QVERIFY(item[parts()].empty());
        }

        // From items to owners the foreign key leads to at most one row, so the embed is an object
        // rather than an array. Ordering by id puts item 12, which has no owner, at index 2.
        const auto up = client.get(path(items(), "select=label," + owners() + "(name)&order=id.asc"));
        QCOMPARE(up.status, 200);
        QVERIFY(up.json()[0][owners()]["name"] == "ann");
        QVERIFY(up.json()[2][owners()].is_null()); // no owner: null, not an error

        // Two steps up the foreign keys: part 100 belongs to item 10, which belongs to owner 1, so
        // each level is an object and no index is needed after the first row.
        const auto deep = client.get(path(parts(), "select=note," + items() + "(label," + owners() + "(name))"));
        QVERIFY(deep.json()[0][items()][owners()]["name"] == "ann");
    }

    void valuesKeepTheirDatabaseTypes()
    {
        ServiceClient client;
        // The columns are selected in a fixed order because the checks below search the body for
        // neighbouring members as one piece of text.
        const auto reply = client.get(path(owners(), "select=id,rank,born,amount,seen,at,doc&id=eq.1"), kObject);
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.header("Content-Type").find("application/vnd.pgrst.object+json") != std::string::npos);
        // Compared as text: integers without a decimal point, numeric as PostgreSQL prints it.
        QVERIFY2(reply.body.find(R"("id":1,"rank":2,"born":"2025-03-05","amount":1234.50,)") != std::string::npos,
                 reply.body.c_str());
        // A timestamp without time zone gets the T separator but no offset, and keeps its three
        // decimals.
        QVERIFY2(reply.body.find(R"("seen":"2025-03-05T14:30:07.123")") != std::string::npos, reply.body.c_str());
        // A timestamptz carries its offset as +00:00, and the fraction stays .5 without being
        // padded with zeros.
        QVERIFY2(reply.body.find(R"("at":"2025-03-05T10:20:30.5+00:00")") != std::string::npos, reply.body.c_str());
        // The jsonb value is compared after parsing, so the check does not depend on blanks or key
        // order, just on the nested array with its true and null.
        QVERIFY(reply.json()["doc"]["a"] == json::parse("[true, null]"));
    }

    void objectFormNeedsExactlyOneRow_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("rows");
        // Both ways of missing a single row are covered: id 999 matches nothing, while the list
        // matches owners 1 and 2. The second column is the row count that the error must state.
        QTest::newRow("none") << "id=eq.999" << 0;
        QTest::newRow("two") << "id=in.(1,2)" << 2;
    }
    void objectFormNeedsExactlyOneRow()
    {
        QFETCH(QString, filter);
        QFETCH(int, rows);
        ServiceClient client;
        // Without a select the filter alone decides how many rows there are. With two of them the
        // details must read "The result contains 2 rows", so the count comes from the real result.
        const auto reply = client.get(path(owners(), filter.toStdString()), kObject);
        QCOMPARE(reply.status, 406);
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("PGRST116"));
        QCOMPARE(reply.json()["details"].get<std::string>(), "The result contains " + std::to_string(rows) + " rows");
        // The member only has to be present; a null hint passes as well, since contains looks at
        // the key and not at its value.
        QVERIFY(reply.json().contains("hint"));
    }

    void filters_data()
    {
        // The expected ids are written as a comma-separated list in ascending order, the form in
        // which the test rebuilds them from the answer.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("ids");
        QTest::newRow("eq") << "name=eq.bob"
                            << "2";
        QTest::newRow("is null") << "rank=is.null"
                                 << "2";
        // A comma separates the items of an in-list, so a value that contains one must be quoted.
        // Unquoted, cy,d would be read as two items.
        QTest::newRow("in with a quoted comma") << "name=in.(ann,\"cy,d\")"
                                                << "1,3";
        // An empty list is valid and matches nothing; the answer is 200 with no rows, not an
        // error.
        QTest::newRow("empty in") << "name=in.()"
                                  << "";
        // Outside lists and groups the value runs to the end of the parameter, so the comma in
        // cy,d needs no quotes here. Separate parameters must hold together, as with a logical
        // and.
        QTest::newRow("two filters") << "rank=eq.5&name=eq.cy,d"
                                     << "3";
        QTest::newRow("gt on text") << "name=gt.ann"
                                    << "2,3";
        QTest::newRow("lt on a number") << "id=lt.3"
                                        << "1,2";
        QTest::newRow("gt with another filter") << "id=gt.1&rank=is.null"
                                                << "2";
        QTest::newRow("gte and lte") << "id=gte.2&id=lte.3"
                                     << "2,3";
        // A comparison with null is never true in SQL, so rank.lt.3 finds owner 1 (rank 2) but not
        // owner 2; the second alternative adds the latter. Owner 3 has rank 5 and stays out.
        QTest::newRow("or group") << "or=(rank.lt.3,rank.is.null)"
                                  << "1,2";
        // Owner 3 comes in through the quoted name and owner 1 through the inner group, with rank
        // 2 and an id below 5. The quotes keep the comma in the name from ending the condition.
        QTest::newRow("and inside or, a quoted text") << R"(or=(name.eq."cy,d",and(rank.eq.2,id.lt.5)))"
                                                      << "1,3";
        // The quoted time contains dots, colons and a plus sign, and must reach the comparison
        // whole. It equals owner 1's timestamp, and the second alternative adds owner 3.
        QTest::newRow("a time quoted in a group") << R"(or=(at.eq."2025-03-05T10:20:30.5+00:00",id.eq.3))"
                                                  << "1,3";
        // The backslash keeps the inner quote from ending the value, so the name looked for is
        // a"b. Nobody has it, and just owner 2 is left; a wrong end of the value would break the
        // group.
        QTest::newRow("an escaped quote in a group") << "or=(name.eq.\"a\\\"b\",id.eq.2)"
                                                     << "2";
        QTest::newRow("and group with another filter") << "and=(id.gt.1,rank.is.null)&name=eq.bob"
                                                       << "2";
        // Owners 1 and 2 pass by id.lt.3. Owner 3 needs the inner group, where the text 'cy,d'
        // sorts before 'd', so all three ids come back.
        QTest::newRow("a group read after a row") << R"(id=lte.3&or=(id.lt.3,and(id.eq.3,name.lt."d")))"
                                                  << "1,2,3";
    }
    void filters()
    {
        QFETCH(QString, query);
        QFETCH(QString, ids);
        ServiceClient client;
        std::string encoded;
        // The cases are written readably and encoded here. The string is cut at each ampersand
        // before encoding, so a value in the table above must not contain one itself.
        for (const auto& part : QString(query).split('&')) {
            // Only the first equals sign separates the name from the value, and the name is left
            // unencoded. Encoding matters for values such as the time with +00:00, where a bare
            // plus can be read as a blank.
            const auto eq = part.indexOf('=');
            encoded += (encoded.empty() ? "" : "&") + part.left(eq).toStdString() + "=" +
                       urlEncode(part.mid(eq + 1).toStdString());
        }
        const auto reply = client.get(path(owners(), "select=id&order=id.asc&" + encoded));
        QCOMPARE(reply.status, 200);
        // The ids are joined in the order received, for example "1,3". No rows leave the string
        // empty, which is what the empty in-list expects.
        std::string got;
        for (const auto& row : reply.json())
            got += (got.empty() ? "" : ",") + std::to_string(row["id"].get<int>());
        QCOMPARE(QString::fromStdString(got), ids);
    }

    void orderDescendingWithNullsLast()
    {
        ServiceClient client;
        // PostgreSQL puts nulls first in a descending order unless told otherwise. With nullslast
        // the ranks run 5, 2, null, which gives the ids 3, 1, 2.
        const auto reply = client.get(path(owners(), "select=id&order=rank.desc.nullslast,id.desc"));
        QCOMPARE(reply.status, 200);
        // The exact body also fixes the separators between records: a comma and a blank, a line
        // break, then a blank.
        QCOMPARE(reply.body, std::string(R"([{"id":3}, )"
                                         "\n"
                                         R"( {"id":1}, )"
                                         "\n"
                                         R"( {"id":2}])"));
    }

    void rowsAreCappedAndPageable()
    {
        ServiceClient client;
        const auto all = client.get(path(bulk(), "select=n&order=n.asc"));
        QCOMPARE(all.json().size(), std::size_t(1000));
        QCOMPARE(all.header("Content-Range"), std::string("0-999/*"));

        // The offset skips 1000 rows, so n = 1001 to 1005 remain: five rows although the limit
        // would allow ten. This is how a client gets past the cap.
        const auto page = client.get(path(bulk(), "select=n&order=n.asc&limit=10&offset=1000"));
        QCOMPARE(page.json().size(), std::size_t(5));
        QCOMPARE(page.json()[0]["n"].get<int>(), 1001);

        // Both ends of the range are included and counted from zero. Positions 995 to 1004 are ten
        // rows with n from 996 to 1005, so the last one, at index 9, holds 1005.
        const auto ranged =
            client.get(path(bulk(), "select=n&order=n.asc"), {{"Range", "995-1004"}, {"Range-Unit", "items"}});
        QCOMPARE(ranged.status, 200);
        QCOMPARE(ranged.json().size(), std::size_t(10));
        QCOMPARE(ranged.json()[9]["n"].get<int>(), 1005);
        QCOMPARE(ranged.header("Content-Range"), std::string("995-1004/*"));

        // A limit above the cap does not raise it.
        QCOMPARE(client.get(path(bulk(), "select=n&limit=5000")).json().size(), std::size_t(1000));
    }

    // Asked for its count, a read states the whole list's length whatever its limit, offset and the
    // cap, with 206 for an answer that holds only part of it and 416 for one that starts past its end.
    void exactCountStatesTheListsLength_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("rows");
        // The total after the slash is 1005 in spite of the cap, and because only 1000 of those
        // rows are sent the status is 206 rather than 200.
        QTest::newRow("capped") << "select=n&order=n.asc" << 206 << "0-999/1005" << 1000;
        QTest::newRow("a page") << "select=n&order=n.asc&limit=10&offset=20" << 206 << "20-29/1005" << 10;
        // Even a page that reaches the end of the list is partial, since the first 1000 rows are
        // absent from it.
        QTest::newRow("the last page") << "select=n&order=n.asc&offset=1000" << 206 << "1000-1004/1005" << 5;
        // The filter applies to the count as well: three rows match and three are sent, so the
        // answer is complete and the status is 200.
        QTest::newRow("all of a filtered list") << "select=n&n=in.(3,4,5)" << 200 << "0-2/3" << 3;
        QTest::newRow("nothing matches") << "select=n&n=eq.0" << 200 << "*/0" << 0;
        // The boundary case: an offset equal to the length gives an empty page with 206, and the
        // star replaces a range that has no rows. An offset greater than the length is the error
        // in the next case.
        QTest::newRow("just past the end") << "select=n&offset=1005" << 206 << "*/1005" << 0;
        // A row count of -1 marks an answer whose body is an error object instead of a list; the
        // test then checks the error code.
        QTest::newRow("beyond the end") << "select=n&offset=2000" << 416 << "*/1005" << -1;
    }
    void exactCountStatesTheListsLength()
    {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(QString, range);
        QFETCH(int, rows);
        ServiceClient client;
        const auto reply = client.get(path(bulk(), query.toStdString()), {{"Prefer", "count=exact"}});
        QCOMPARE(reply.status, status);
        QCOMPARE(QString::fromStdString(reply.header("Content-Range")), range);
        // A negative count must not reach the conversion to size_t, where it would turn into a
        // huge number.
        if (rows >= 0)
            QCOMPARE(reply.json().size(), std::size_t(rows));
        else
            QCOMPARE(reply.json()["code"].get<std::string>(), std::string("PGRST103"));
    }

    void insertReturnsTheStoredRowWithEmbeds()
    {
        ServiceClient client;
        // The select applies to the row just stored, and its embed is resolved through the new
        // owner_id: 2 leads to "bob". The column owner_id itself is not selected and must not
        // appear in the body.
        const auto created = client.post(path(items(), "select=id,label," + owners() + "(name)"),
                                         R"({"id": 20, "owner_id": 2, "label": "new"})", kRepresentation);
        QCOMPARE(created.status, 201);
        QCOMPARE(created.body, std::string(R"([{"id":20,"label":"new",")" + owners() + R"(":{"name":"bob"}}])"));

        // The shared headers are constant, so a copy gets the extra Accept header. The write then
        // returns its one row as an object.
        Headers single = kRepresentation;
        single.emplace("Accept", "application/vnd.pgrst.object+json");
        // Without a select the whole row comes back, and the owner_id that the body left out is
        // stored as null.
        const auto object = client.post(path(items()), R"({"id": 21, "label": "one"})", single);
        QCOMPARE(object.status, 201);
        QVERIFY(object.json()["owner_id"].is_null());

        // A JSON array inserts several rows in one request. The body of the answer is empty here,
        // so the read that follows is what shows both rows were stored.
        const auto minimal = client.post(path(items()), R"([{"id": 22, "label": "a"}, {"id": 23, "label": "b"}])");
        QCOMPARE(minimal.status, 201);
        QVERIFY(minimal.body.empty());
        QCOMPARE(client.get(path(items(), "id=in.(22,23)")).json().size(), std::size_t(2));
    }

    // Prefer: resolution=ignore-duplicates leaves out a row whose key is stored already, and
    // returns only the rows it inserted; the key is the primary key unless on_conflict names one.
    void insertCanIgnoreDuplicates_data()
    {
        // The flag picks the table: true for owners, false for items. The two bodies after the
        // query are the row stored first and the one that collides with it.
        QTest::addColumn<bool>("owners");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("again");
        QTest::newRow("primary key") << false << "select=id,label"
                                     << R"({"id": 50, "label": "once"})"
                                     << R"({"id": 50, "label": "other"})";
        // The second body has a new id, 52, so its primary key is free and only the name collides.
        // The row is skipped because on_conflict names that column.
        QTest::newRow("named unique column") << true << "select=id,name&on_conflict=name"
                                             << R"({"id": 51, "name": "dee"})"
                                             << R"({"id": 52, "name": "dee"})";
    }
    void insertCanIgnoreDuplicates()
    {
        QFETCH(bool, owners);
        QFETCH(QString, query);
        QFETCH(QString, first);
        QFETCH(QString, again);
        ServiceClient client;
        const Headers ignoring{{"Prefer", "return=representation,resolution=ignore-duplicates"}};
        // The fetched variable hides the function of the same name inside this method, hence the
        // leading colons that reach the function outside the class.
        const std::string table = owners ? ::owners() : items();
        const auto inserted = client.post(path(table, query.toStdString()), first.toStdString(), ignoring);
        QCOMPARE(inserted.status, 201);
        QCOMPARE(inserted.json().size(), std::size_t(1));
        // Skipping the row counts as success: the status is still 201, and the empty array tells
        // the client that nothing was inserted.
        const auto repeated = client.post(path(table, query.toStdString()), again.toStdString(), ignoring);
        QCOMPARE(repeated.status, 201);
        QCOMPARE(repeated.body, std::string("[]"));
        const std::string id = std::to_string(inserted.json()[0]["id"].get<int>());
        // The stored row must still equal the first one, so the label stays "once" and is not
        // overwritten with "other".
        QVERIFY(client.get(path(table, query.toStdString() + "&id=eq." + id)).json() == inserted.json());

        // The same body without the preference runs into the unique constraint. This shows that
        // the earlier success came from the header and not from a key that happened to be free.
        const auto plain = client.post(path(table, query.toStdString()), again.toStdString(), kRepresentation);
        QCOMPARE(plain.status, 409);
        QCOMPARE(plain.json()["code"].get<std::string>(), std::string("23505"));
        // Other tests count the rows of these tables.
        Database().exec("delete from public." + table + " where id = " + id);
    }

    void updateFollowsItsFilters()
    {
        ServiceClient client;
        // The test makes its own two rows, so it does not depend on the labels that the nesting
        // tests read.
        client.post(path(items()), R"([{"id": 30, "label": "p"}, {"id": 31, "label": "q"}])");
        // Only row 30 matches the filter. The representation shows the values after the change,
        // cut down to the selected columns.
        const auto updated =
            client.patch(path(items(), "select=id,label&id=eq.30"), R"({"label": "p2"})", kRepresentation);
        QCOMPARE(updated.status, 200);
        QCOMPARE(updated.body, std::string(R"([{"id":30,"label":"p2"}])"));

        // Without the representation header the answer is 204 with no body, so a read has to
        // confirm the change.
        QCOMPARE(client.patch(path(items(), "id=eq.31"), R"({"label": "q2"})").status, 204);
        QCOMPARE(client.get(path(items(), "select=label&id=eq.31"), kObject).json()["label"].get<std::string>(),
                 std::string("q2"));

        // A single-object update that matches two rows changes nothing.
        Headers single = kRepresentation;
        single.emplace("Accept", "application/vnd.pgrst.object+json");
        // Both rows match, which the object form refuses with 406. The read afterwards shows that
        // the update was not kept, so the refusal covers the write as well as the answer.
        const auto refused = client.patch(path(items(), "id=in.(30,31)"), R"({"label": "both"})", single);
        QCOMPARE(refused.status, 406);
        QCOMPARE(client.get(path(items(), "label=eq.both")).json().size(), std::size_t(0));

        // An update with no filter would touch the whole table; it is refused with 400, and the
        // read checks that no label changed.
        const auto everything = client.patch(path(items()), R"({"label": "all"})");
        QCOMPARE(everything.status, 400);
        QCOMPARE(client.get(path(items(), "label=eq.all")).json().size(), std::size_t(0));
    }

    void databaseErrorsKeepTheirCodes_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("fragment");
        // The id 40 is free, so the name is what collides. PostgreSQL itself names the constraint
        // of a unique column after table and column, which gives the ending _name_key.
        QTest::newRow("unique") << R"({"id": 40, "name": "ann"})" << 409 << "23505"
                                << "_name_key";
        // A rank of -1 breaks the rule rank >= 0. The message names the constraint that
        // initTestCase declared with this ending.
        QTest::newRow("check") << R"({"id": 41, "rank": -1})" << 400 << "23514"
                               << "_rank_chk";
        // The text "forty" can't be read as a number, and the message must name the column's type.
        QTest::newRow("type") << R"({"id": "forty"})" << 400 << "22P02"
                              << "bigint";
    }
    void databaseErrorsKeepTheirCodes()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, fragment);
        ServiceClient client;
        // Each of these inserts fails, so the owners table keeps its three rows and there is
        // nothing to tidy up.
        const auto reply = client.post(path(owners()), body.toStdString());
        QCOMPARE(reply.status, status);
        const auto error = reply.json();
        QCOMPARE(QString::fromStdString(error["code"].get<std::string>()), code);
        // A fragment is searched for because the full constraint name starts with the prefix that
        // changes from run to run.
        QVERIFY2(error["message"].get<std::string>().find(fragment.toStdString()) != std::string::npos,
                 reply.body.c_str());
        QVERIFY(error.contains("details") && error.contains("hint"));
    }

    void foreignKeyViolationIsAConflict()
    {
        ServiceClient client;
        // The part's own id is free, but no item 99999 exists. A missing referenced row is
        // reported as a conflict, 409, like a duplicate key.
        const auto reply = client.post(path(parts()), R"({"id": 500, "item_id": 99999})");
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("23503"));
    }

    void badInputIsRefusedBeforeAnythingRuns_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // A case that starts with a slash is a complete path; the others start with a question
        // mark and are appended to the path of the owners table.
        QTest::newRow("unknown table") << "/rest/v1/no_such_table" << 404 << "PGRST205";
        QTest::newRow("unknown column") << "?select=id,secret" << 400 << "42703";
        QTest::newRow("unknown filter column") << "?nope=eq.1" << 400 << "42703";
        QTest::newRow("unknown operator") << "?id=like.1" << 400 << "PGRST100";
        QTest::newRow("filter without operator") << "?id=1" << 400 << "PGRST100";
        // These strings are sent as they stand, so blanks and a semicolon in a value are
        // percent-encoded by hand. Text that does not fit the grammar of the parameter is answered
        // with PGRST100.
        QTest::newRow("sql in select") << "?select=id,(select%201)" << 400 << "PGRST100";
        QTest::newRow("sql in select name") << "?select=id;drop%20table%20x" << 400 << "PGRST100";
        QTest::newRow("sql in column name") << "?id;delete=eq.1" << 400 << "PGRST100";
        QTest::newRow("sql in order") << "?order=id;delete" << 400 << "PGRST100";
        QTest::newRow("bad order modifier") << "?order=id.sideways" << 400 << "PGRST100";
        // This filter is well formed, and everything after "eq." is its value. That value is
        // compared with a bigint and can't be read as one, hence 22P02 instead of a grammar error.
        QTest::newRow("sql in filter value") << "?id=eq.1%3Bdrop%20table%20x" << 400 << "22P02";
        QTest::newRow("negative limit") << "?limit=-1" << 400 << "PGRST100";
        QTest::newRow("unclosed group") << "?or=(id.eq.1" << 400 << "PGRST100";
        QTest::newRow("unknown column in a group") << "?or=(nope.eq.1,id.eq.2)" << 400 << "42703";
        QTest::newRow("sql in a group") << "?or=(id.eq.1)%20or%20true" << 400 << "PGRST100";
        // Nine groups lie one inside the other here. The syntax is otherwise ordinary, so the
        // refusal is about depth.
        QTest::newRow("a group nested too deep")
            << "?or=(and(or(and(or(and(or(and(or(id.eq.1)))))))))" << 400 << "PGRST100";
        // This is a table of PostgreSQL's own catalog, outside the public schema. It must be
        // answered just like a name that doesn't exist, with 404.
        QTest::newRow("unknown embed") << "?select=*,pg_authid(*)" << 404 << "PGRST205";
        QTest::newRow("unrelated embed") << "?select=*,no_link(*)" << 404 << "PGRST205";
    }
    void badInputIsRefusedBeforeAnythingRuns()
    {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(QString, code);
        ServiceClient client;
        const std::string q = query.toStdString();
        const auto reply = client.get(q[0] == '/' ? q : "/rest/v1/" + owners() + q);
        QCOMPARE(reply.status, status);
        QCOMPARE(QString::fromStdString(reply.json()["code"].get<std::string>()), code);
        QVERIFY(reply.json().contains("message"));
        // The tables are untouched and the service still answers.
        QCOMPARE(client.get(path(owners(), "select=id")).json().size(), std::size_t(3));
    }

    // PostgreSQL text cannot hold U+0000, and a value with one used to reach it cut short (a filter
    // "ann\0xyz" matched "ann"). It is refused, and nothing runs.
    void nulCharactersAreRefused_data()
    {
        // RANGE is not an HTTP method but a label for a GET that carries a Range header. The codes
        // differ by where the character arrives: 22021 for the URL and 22P05 for the JSON body.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("code");
        QTest::newRow("filter value") << "GET"
                                      << "name=eq.ann%00xyz"
                                      << ""
                                      << "22021";
        QTest::newRow("in-list item") << "GET"
                                      << "name=in.(bob,ann%00)"
                                      << ""
                                      << "22021";
        QTest::newRow("parameter name") << "GET"
                                        << "na%00me=eq.ann"
                                        << ""
                                        << "22021";
        QTest::newRow("filter of a paged read") << "RANGE"
                                                << "name=eq.ann%00"
                                                << ""
                                                << "22021";
        QTest::newRow("filter of an update") << "PATCH"
                                             << "name=eq.bob%00"
                                             << R"({"rank": 9})"
                                             << "22021";
        QTest::newRow("inserted value") << "POST"
                                        << ""
                                        << R"({"id": 60, "name": "ann\u0000x"})"
                                        << "22P05";
        QTest::newRow("inserted member name") << "POST"
                                              << ""
                                              << R"({"id": 61, "na\u0000me": "x"})"
                                              << "22P05";
        // The character sits inside an array within a jsonb value, so looking at the top-level
        // members alone would miss it.
        QTest::newRow("nested value") << "POST"
                                      << ""
                                      << R"([{"id": 62, "doc": {"k": ["\u0000"]}}])"
                                      << "22P05";
        QTest::newRow("updated value") << "PATCH"
                                       << "id=eq.2"
                                       << R"({"name": "bob\u0000"})"
                                       << "22P05";
    }
    void nulCharactersAreRefused()
    {
        QFETCH(QString, method);
        QFETCH(QString, query);
        QFETCH(QString, body);
        QFETCH(QString, code);
        ServiceClient client;
        const std::string target = path(owners(), query.toStdString());
        // Reply is filled by one of the branches below; anything that is not GET, RANGE or POST is
        // sent as a PATCH.
        Reply reply;
        if (method == "GET")
            reply = client.get(target);
        else if (method == "RANGE")
            reply = client.get(target, {{"Range-Unit", "items"}, {"Range", "0-1"}});
        else if (method == "POST")
            reply = client.post(target, body.toStdString());
        else
            reply = client.patch(target, body.toStdString());
        QCOMPARE(reply.status, 400);
        QCOMPARE(QString::fromStdString(reply.json()["code"].get<std::string>()), code);
        QVERIFY(reply.json().contains("message") && reply.json().contains("details") && reply.json().contains("hint"));
        // The whole content of the table is compared. It would reveal a stored row 60, 61 or 62, a
        // rank of 9 on owner 2 or a changed name, whichever case ran.
        QVERIFY(client.get(path(owners(), "select=id,name,rank&order=id.asc")).json() ==
                nlohmann::ordered_json::parse(R"([{"id":1,"name":"ann","rank":2},{"id":2,"name":"bob","rank":null},)"
                                              R"({"id":3,"name":"cy,d","rank":5}])"));
    }

    // Embeds nest at most three levels below the table read; a select beyond that is refused before
    // it reaches the database, for reads and for the representation of a write alike.
    void embedsNestAtMostThreeLevels_data()
    {
        const std::string o = owners(), i = items(), p = parts();
        // Depth counts nested embeds and not different tables: items, parts and items again are
        // three levels, although the path turns back to a table it has already visited.
        const QString three = QString::fromStdString("id," + i + "(id," + p + "(id," + i + "(label)))");
        const QString four = QString::fromStdString("id," + i + "(id," + p + "(id," + i + "(id," + o + "(id))))");
        // The text is built from the inside out: "note" becomes "id,items(note)", then
        // "id,parts(id,items(note))" and so on, with the real table names. After 40 rounds the
        // outermost embed is parts, which has no foreign key to owners, yet the depth error is
        // expected, so depth must be checked before relationships.
        std::string forty = "note";
        for (int level = 0; level < 40; ++level)
            forty = "id," + (level % 2 ? p : i) + "(" + forty + ")";
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("select");
        QTest::addColumn<int>("status");
        QTest::newRow("three levels") << "GET" << three << 200;
        QTest::newRow("four levels") << "GET" << four << 400;
        QTest::newRow("forty levels") << "GET" << QString::fromStdString(forty) << 400;
        QTest::newRow("three levels written") << "POST" << three << 201;
        QTest::newRow("four levels written") << "POST" << four << 400;
    }
    void embedsNestAtMostThreeLevels()
    {
        QFETCH(QString, method);
        QFETCH(QString, select);
        QFETCH(int, status);
        ServiceClient client;
        const std::string query = "select=" + urlEncode(select.toStdString());
        // The write asks for the same embeds in its representation, so the depth limit is tested
        // on both paths. The new owner has the free id 70.
        const Reply reply = method == "GET"
                                ? client.get(path(owners(), query + "&id=eq.1"))
                                : client.post(path(owners(), query), R"({"id": 70, "name": "eve"})", kRepresentation);
        QCOMPARE(reply.status, status);
        if (status == 200) {
            // The walk goes from owner 1 to item 10, part 100 and back to item 10, labelled
            // "first". A flag is needed because item 11 has no parts and adds nothing. The new
            // owner of the write case has no items at all, so the check is made for reads only.
            bool reachedThirdLevel = false;
            const auto rows = reply.json();
            for (const auto& item : rows[0][items()])
                for (const auto& part : item[parts()])
                    reachedThirdLevel = reachedThirdLevel || part[items()]["label"] == "first";
            QVERIFY2(reachedThirdLevel, reply.body.c_str());
        }
        if (status == 400) {
            QCOMPARE(reply.json()["code"].get<std::string>(), std::string("PGRST100"));
            QVERIFY2(reply.json()["message"].get<std::string>().find("deeper than 3 levels") != std::string::npos,
                     reply.body.c_str());
        }
        // A select that is refused must also stop the insert, so the row count is 1 after a 201
        // and 0 after a 400. Deleting id 70 restores the three owners; when nothing was stored,
        // the delete matches no row.
        if (method == "POST") {
            QCOMPARE(client.get(path(owners(), "id=eq.70")).json().size(), std::size_t(status == 201 ? 1 : 0));
            Database().exec("delete from public." + owners() + " where id = 70");
        }
    }

    void textFilterValuesAreData()
    {
        ServiceClient client;
        // The quotes in the value are part of the name looked for. No owner is called that, so the
        // right answer is an empty list; three rows would mean that the text had become part of
        // the condition.
        const auto reply = client.get(path(owners(), "name=eq." + urlEncode("ann' or '1'='1")));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().size(), std::size_t(0));
        // The escaped quote stays inside the first item, so the list has two items: x") or true --
        // and ann. Only the second is a stored name, hence one row.
        const auto listed = client.get(path(owners(), "name=in." + urlEncode("(\"x\\\") or true --\",ann)")));
        QCOMPARE(listed.json().size(), std::size_t(1));
    }

    void embedWithoutRelationship()
    {
        ServiceClient client;
        // The bulk table exists, but no foreign key joins it to owners. That gives PGRST200 with
        // 400, unlike an unknown table name, which gives PGRST205 with 404.
        const auto reply = client.get(path(owners(), "select=*," + bulk() + "(n)"));
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("PGRST200"));
    }

    void bodiesMustBeJsonAndSmall()
    {
        ServiceClient client;
        const auto notJson = client.post(path(items()), "{label: nope");
        QCOMPARE(notJson.status, 400);
        QCOMPARE(notJson.json()["code"].get<std::string>(), std::string("PGRST102"));
        // The body is valid JSON, but "colour" is no column of the table. This has a code of its
        // own, and it differs from the one for an unknown column in a select.
        QCOMPARE(client.post(path(items()), R"({"id": 50, "colour": "red"})").json()["code"].get<std::string>(),
                 std::string("PGRST204"));
        // The label alone is 2 MiB. The body is otherwise a valid row, so its size is the sole
        // reason for the refusal, and the read below checks that id 51 was not stored.
        const std::string huge = json{{"id", 51}, {"label", std::string(2 * 1024 * 1024, 'x')}}.dump();
        const auto tooLarge = client.post(path(items()), huge);
        QCOMPARE(tooLarge.status, 413);
        QVERIFY(tooLarge.json().contains("code"));
        QCOMPARE(client.get(path(items(), "id=eq.51")).json().size(), std::size_t(0));
    }

    void requestsNeedTheKeyAndAValidToken()
    {
        ServiceClient client;
        client.setApiKey("sb_publishable_wrong");
        QCOMPARE(client.get(path(owners())).status, 401);

        // The claims are in order and the expiry lies far ahead; only the added "x" spoils the
        // signature. Thus the 401 can't come from anything else.
        ServiceClient forged;
        forged.setBearer(
            signToken(
                {{"sub", "00000000-0000-0000-0000-000000000000"}, {"role", "authenticated"}, {"exp", 4102444800}}) +
            "x");
        const auto forgedReply = forged.get(path(owners()));
        QCOMPARE(forgedReply.status, 401);
        QCOMPARE(forgedReply.json()["code"].get<std::string>(), std::string("PGRST301"));

        // This signature is good and the expiry, in seconds since 1970, is long past. A client can
        // tell the two apart: PGRST303 for an expired token and PGRST301 for one that can't be
        // verified.
        ServiceClient expired;
        expired.setBearer(signToken(
            {{"sub", "00000000-0000-0000-0000-000000000000"}, {"role", "authenticated"}, {"exp", 1000000000}}));
        const auto expiredReply = expired.get(path(owners()));
        QCOMPARE(expiredReply.status, 401);
        QCOMPARE(expiredReply.json()["code"].get<std::string>(), std::string("PGRST303"));

        ServiceClient unsigned_; // a token that asks for no signature at all
        // A token has three parts joined by dots. The last one is left empty here but its dot
        // stays, so the shape is right and only the signature is absent.
        unsigned_.setBearer(
            ulmora::backend::crypto::base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "." +
            ulmora::backend::crypto::base64UrlEncode(
                R"({"sub":"00000000-0000-0000-0000-000000000000","role":"authenticated","exp":4102444800})") +
            ".");
        QCOMPARE(unsigned_.get(path(owners())).status, 401);

        // A correct signature is not enough: a token that names the role "postgres" is turned away
        // as well.
        ServiceClient otherRole;
        otherRole.setBearer(signToken({{"role", "postgres"}, {"exp", 4102444800}}));
        QCOMPARE(otherRole.get(path(owners())).status, 401);

        ServiceClient anonymous; // the key as bearer: the anon role
        anonymous.setBearer(setting("SUPABASE_PUBLISHABLE_KEY"));
        QCOMPARE(anonymous.get(path(owners())).status, 200);
    }

    void clientQueriesOnTheWorkspaceTables()
    {
        // The select strings as the repositories write them, blanks included.
        const auto user = signUpAndSignIn();
        ServiceClient member;
        member.setBearer(user.accessToken);
        // The call returns the new workspace, whose id goes into each row inserted below. The
        // caller becomes its owner, which the check on the members table confirms later.
        const auto workspace =
            member.post("/rest/v1/rpc/bootstrap_workspace", R"({"workspace_name": "Rentals"})").json();
        const std::string w = workspace["id"].get<std::string>();
        Headers single = kRepresentation;
        single.emplace("Accept", "application/vnd.pgrst.object+json");

        const std::string propertySelect =
            urlEncode("*, units(id, monthly_rent_minor_units, tenancies(agreed_rent_minor_units, state))");
        // The null location is sent explicitly as JSON null. The embed of a property that has just
        // been created must be an empty array, so that a client can loop over it without a special
        // case.
        const auto property = member.post(
            "/rest/v1/properties?select=" + propertySelect,
            json{{"workspace_id", w}, {"name", "Lake View"}, {"type", "residential"}, {"location", nullptr}}.dump(),
            single);
        QCOMPARE(property.status, 201);
        QVERIFY(property.json()["units"].is_array());
        const std::string p = property.json()["id"].get<std::string>();

        // One select embeds in both directions: a unit has one property, given as an object, and a
        // list of tenancies, each with its tenant.
        const std::string unitSelect = urlEncode("*, properties(name, type), tenancies(id, state, tenants(full_name))");
        const auto unit = member.post(
            "/rest/v1/units?select=" + unitSelect,
            json{{"workspace_id", w}, {"property_id", p}, {"label", "A-101"}, {"monthly_rent_minor_units", 1250000}}
                .dump(),
            single);
        QCOMPARE(unit.status, 201);
        QVERIFY(unit.json()["properties"]["name"] == "Lake View");
        const std::string u = unit.json()["id"].get<std::string>();

        // The rows are created in the order of their references: property, unit, tenant, and then
        // the tenancy that needs the ids of unit and tenant.
        const auto tenant =
            member.post("/rest/v1/tenants?select=*",
                        json{{"workspace_id", w}, {"full_name", "Asha"}, {"phone", nullptr}}.dump(), single);
        const auto tenancy = member.post("/rest/v1/tenancies?select=*",
                                         json{{"workspace_id", w},
                                              {"unit_id", u},
                                              {"tenant_id", tenant.json()["id"]},
                                              {"start_date", "2025-01-05"},
                                              {"agreed_rent_minor_units", 1200000},
                                              {"state", "active"}}
                                             .dump(),
                                         single);
        QCOMPARE(tenancy.status, 201);
        // The date must come back as the plain day that was sent, with no time or offset added.
        QVERIFY2(tenancy.body.find(R"("start_date":"2025-01-05")") != std::string::npos, tenancy.body.c_str());

        // The same select as for the insert, now that the unit and the tenancy exist. The inner
        // list is compared as text, which also fixes the order of its members.
        const auto properties = member.get("/rest/v1/properties?select=" + propertySelect + "&workspace_id=eq." + w +
                                           "&archived_at=is.null&order=created_at.desc.nullslast");
        QCOMPARE(properties.status, 200);
        QVERIFY2(properties.body.find(R"("tenancies":[{"agreed_rent_minor_units":1200000,"state":"active"}])") !=
                     std::string::npos,
                 properties.body.c_str());

        // Three levels of embeds, the deepest that the service accepts: tenancies, units and
        // properties. The workspace has a single tenant and a single tenancy, so index 0 is enough
        // for both lists.
        const auto tenants = member.get(
            "/rest/v1/tenants?select=" +
            urlEncode(
                "*, tenancies(id, state, agreed_rent_minor_units, unit_id, units(id, label, properties(id, name)))") +
            "&workspace_id=eq." + w + "&archived_at=is.null&order=created_at.desc.nullslast");
        QVERIFY(tenants.json()[0]["tenancies"][0]["units"]["properties"]["name"] == "Lake View");

        const auto memberRow =
            member.get("/rest/v1/workspace_members?select=" + urlEncode("role, profiles(full_name)") +
                       "&profile_id=eq." + user.id + "&limit=1");
        // The exact body shows two things: whoever creates the workspace is stored as its owner,
        // and a name that was never given comes back as null.
        QCOMPARE(memberRow.body, std::string(R"([{"role":"owner","profiles":{"full_name":null}}])"));

        // Its unit is let: the property is not archived, the refusal naming the rule; once the
        // tenancy has ended, it is.
        const auto refused =
            member.patch("/rest/v1/properties?id=eq." + p, R"({"archived_at": "2025-03-05T10:20:30.123Z"})");
        QCOMPARE(refused.status, 400);
        QCOMPARE(refused.json()["code"].get<std::string>(), std::string("23514"));
        QVERIFY2(refused.body.find("properties_archive_occupied_units") != std::string::npos, refused.body.c_str());
        // Ending the tenancy removes the obstacle, so the same archive request that was just
        // refused must now succeed.
        const auto ended = member.patch("/rest/v1/tenancies?id=eq." + tenancy.json()["id"].get<std::string>(),
                                        R"({"state": "ended", "end_date": "2025-03-01"})");
        QCOMPARE(ended.status, 204);
        const auto archived =
            member.patch("/rest/v1/properties?id=eq." + p, R"({"archived_at": "2025-03-05T10:20:30.123Z"})");
        QCOMPARE(archived.status, 204);
        // The archived property drops out of the list because the filter asks for rows whose
        // archived_at is null; the row itself is not deleted.
        QCOMPARE(member.get("/rest/v1/properties?select=id&workspace_id=eq." + w + "&archived_at=is.null").body,
                 std::string("[]"));

        // Another user sees none of it.
        ServiceClient stranger;
        // The stranger asks for the property by its id and still gets an empty list rather than an
        // error, so the answer does not reveal that the row exists.
        stranger.setBearer(signUpAndSignIn().accessToken);
        QCOMPARE(stranger.get("/rest/v1/properties?select=id&id=eq." + p).body, std::string("[]"));
    }

    void permissionRulesDecide()
    {
        // The schema's tables are closed to the anonymous role: 42501 as 401.
        ServiceClient anonymous;
        // No bearer token is set here. The database's own code for a missing privilege is kept,
        // and only the HTTP status is chosen to tell the client to sign in.
        const auto refused = anonymous.get("/rest/v1/properties?select=id");
        QCOMPARE(refused.status, 401);
        QCOMPARE(refused.json()["code"].get<std::string>(), std::string("42501"));

        // A signed-in user without a workspace sees no rows.
        const auto user = signUpAndSignIn();
        ServiceClient signedIn;
        signedIn.setBearer(user.accessToken);
        // The select holds nothing but an embed, which is valid without any column of the table
        // itself. Having no matching rows is a normal answer with 200, unlike the refusal above.
        const auto none =
            signedIn.get("/rest/v1/workspace_members?select=workspaces(*)&profile_id=eq." + user.id + "&limit=1");
        QCOMPARE(none.status, 200);
        QCOMPARE(none.body, std::string("[]"));
    }

    // The short-lived service's tokens last 2 seconds; what the token says is read rather than its
    // end waited for. The same claims past their expiry are refused, before it accepted.
    void expiredSessionTokenIsRefused()
    {
        ServiceClient shortLived("SUPABASE_URL_SHORT_TOKEN");
        const std::string email = uniqueEmail();
        Database db;
        // The account is created at one service and used to sign in at another, so both must work
        // on the same accounts.
        ServiceClient autoConfirm("SUPABASE_URL_AUTO_CONFIRM");
        autoConfirm.post("/auth/v1/signup", json{{"email", email}, {"password", "secret1"}}.dump());
        const auto session = shortLived.post("/auth/v1/token?grant_type=password",
                                             json{{"email", email}, {"password", "secret1"}}.dump());
        QCOMPARE(session.json()["expires_in"].get<int>(), 2);
        const std::string token = session.json()["access_token"].get<std::string>();
        // The claims are the middle one of three parts separated by dots, so the text between the
        // first and the second dot is decoded.
        const std::size_t first = token.find('.');
        const std::size_t second = token.find('.', first + 1);
        std::string payload;
        QVERIFY(ulmora::backend::crypto::base64UrlDecode(token.substr(first + 1, second - first - 1), payload));
        nlohmann::ordered_json claims = nlohmann::ordered_json::parse(payload);
        const std::int64_t issuedAt = claims["iat"].get<std::int64_t>();
        // The lifetime is added to the time of issue: a token issued at second 1000 must end at
        // 1002. The expires_at in the answer has to state the same second as the token.
        QCOMPARE(claims["exp"].get<std::int64_t>(), issuedAt + 2);
        QCOMPARE(session.json()["expires_at"].get<std::int64_t>(), issuedAt + 2);

        // A control case: the claims are signed again with an expiry one hour after issue and must
        // be accepted. Otherwise the refusal below could be due to some other claim.
        claims["exp"] = issuedAt + 3600;
        ServiceClient valid;
        valid.setBearer(signToken(claims));
        QCOMPARE(valid.get(path(owners(), "select=id")).status, 200);
        // The expiry now lies one second before the time of issue, so it is past at once and no
        // waiting is needed. Nothing but this claim differs from the accepted token.
        claims["exp"] = issuedAt - 1;
        ServiceClient client;
        client.setBearer(signToken(claims));
        const auto reply = client.get(path(owners(), "select=id"));
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.json()["message"].get<std::string>(), std::string("JWT expired"));
    }
};

// This main function creates an application object without a graphical interface, so the tests
// need no display. The moc file is included after it because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(LiveTestRestService)
#include "live_test_rest_service.moc"
