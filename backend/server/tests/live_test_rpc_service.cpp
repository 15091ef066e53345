// Server functions over HTTP: named JSON arguments become the functions' own argument types,
// missing ones take their defaults, and the result keeps the function's shape.
#include "service_fixture.h"

#include <QTest>

using namespace servicetest;
using nlohmann::json;

namespace {

const std::string& prefix()
{
    static const std::string value = uniqueName("rpc_");
    return value;
}
std::string fn(const char* name)
{
    return prefix() + "_" + name;
}
std::string call(const char* name)
{
    return "/rest/v1/rpc/" + fn(name);
}

} // namespace

class LiveTestRpcService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Database db;
        const std::string types = fn("types");
        db.exec("create function public." + types +
                "(p_big bigint, p_num numeric, p_day date, p_at timestamp, "
                "p_when timestamptz, p_id uuid, p_ids uuid[], p_tags text[], p_doc jsonb, p_raw json, "
                "p_flag boolean, p_note text default 'no note') returns json language sql as $$ "
                "select json_build_object('big', p_big + 1, 'num', p_num * 2, 'day', p_day + 1, 'at', p_at, "
                "'when', p_when, 'id', p_id, 'ids', array_length(p_ids, 1), 'tags', p_tags, "
                "'doc', p_doc -> 'k', 'raw', p_raw, 'flag', not p_flag, 'note', p_note, "
                "'types', json_build_array(pg_typeof(p_big), pg_typeof(p_num), pg_typeof(p_day))) $$;"
                "create function public." +
                fn("rows") +
                "(p_count int) returns table (n int, label text) "
                "language sql as $$ select g, 'row ' || g from generate_series(1, p_count) g $$;"
                "create function public." +
                fn("scalar") +
                "(p_a int, p_b int) returns bigint "
                "language sql as $$ select (p_a + p_b)::bigint $$;"
                "create table public." +
                fn("pair") +
                " (id int, name text);"
                "create function public." +
                fn("one") + "(p_id int) returns public." + fn("pair") +
                " "
                "language sql as $$ select p_id, 'pair ' || p_id $$;"
                "create function public." +
                fn("nothing") +
                "() returns void language sql as $$ select $$;"
                "create function public." +
                fn("refuse") +
                "(p_why text) returns int language plpgsql as $$ "
                "begin raise exception 'refused because %', p_why; end $$;"
                "create function public." +
                fn("whoami") +
                "() returns json language sql as $$ "
                "select json_build_object('uid', auth.uid(), 'role', current_user) $$;"
                "grant select on public." +
                fn("pair") + " to anon, authenticated;");
    }

    void cleanupTestCase()
    {
        Database db;
        for (const char* name : {"types", "rows", "scalar", "one", "nothing", "refuse", "whoami"})
            db.exec("drop function if exists public." + fn(name));
        db.exec("drop table if exists public." + fn("pair"));
    }

    void argumentsBecomeTheirDeclaredTypes()
    {
        ServiceClient client;
        const auto reply = client.post(call("types"), R"({
            "p_big": 9007199254740993, "p_num": "12.345", "p_day": "2025-02-28",
            "p_at": "2025-03-05T14:30:07.123", "p_when": "2025-03-05T14:30:07Z",
            "p_id": "6f1c0c36-8a1e-4a5e-9c43-2c4a51f2f0a1",
            "p_ids": ["6f1c0c36-8a1e-4a5e-9c43-2c4a51f2f0a1", "7f1c0c36-8a1e-4a5e-9c43-2c4a51f2f0a1"],
            "p_tags": ["a", "b,c"], "p_doc": {"k": [1, 2]}, "p_raw": {"z": 1, "a": 2}, "p_flag": false})");
        QCOMPARE(reply.status, 200);
        const auto result = reply.json();
        QCOMPARE(result["big"].get<long long>(), 9007199254740994LL);
        QVERIFY2(reply.body.find("\"num\" : 24.690") != std::string::npos, reply.body.c_str());
        QCOMPARE(result["day"].get<std::string>(), std::string("2025-03-01"));
        QCOMPARE(result["at"].get<std::string>(), std::string("2025-03-05T14:30:07.123"));
        QCOMPARE(result["when"].get<std::string>(), std::string("2025-03-05T14:30:07+00:00"));
        QCOMPARE(result["ids"].get<int>(), 2);
        QVERIFY(result["tags"] == json::parse(R"(["a", "b,c"])"));
        QVERIFY(result["doc"] == json::parse("[1, 2]"));
        QVERIFY2(reply.body.find(R"("raw" : {"z": 1, "a": 2})") != std::string::npos, reply.body.c_str());
        QCOMPARE(result["flag"].get<bool>(), true);
        QCOMPARE(result["note"].get<std::string>(), std::string("no note"));
        QVERIFY(result["types"] == json::parse(R"(["bigint", "numeric", "date"])"));
    }

    void resultShapes()
    {
        ServiceClient client;
        const auto rows = client.post(call("rows"), R"({"p_count": 2})");
        QCOMPARE(rows.status, 200);
        QCOMPARE(rows.body, std::string(R"([{"n":1,"label":"row 1"}, )"
                                        "\n"
                                        R"( {"n":2,"label":"row 2"}])"));
        QCOMPARE(client.post(call("rows"), R"({"p_count": 0})").body, std::string("[]"));

        const auto one =
            client.post(call("rows"), R"({"p_count": 1})", {{"Accept", "application/vnd.pgrst.object+json"}});
        QCOMPARE(one.body, std::string(R"({"n":1,"label":"row 1"})"));
        QCOMPARE(
            client.post(call("rows"), R"({"p_count": 2})", {{"Accept", "application/vnd.pgrst.object+json"}}).status,
            406);

        QCOMPARE(client.post(call("scalar"), R"({"p_a": 2, "p_b": 3})").body, std::string("5"));
        QCOMPARE(client.post(call("one"), R"({"p_id": 7})").body, std::string(R"({"id":7,"name":"pair 7"})"));
        const auto nothing = client.post(call("nothing"), "");
        QCOMPARE(nothing.status, 204);
        QVERIFY(nothing.body.empty());
    }

    void unknownFunctionsAndArguments_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("body");
        QTest::newRow("unknown function") << "no_such_function"
                                          << "{}";
        QTest::newRow("unknown argument")
            << QString::fromStdString(fn("scalar")) << R"({"p_a": 1, "p_b": 2, "p_c": 3})";
        QTest::newRow("missing argument") << QString::fromStdString(fn("scalar")) << R"({"p_a": 1})";
    }
    void unknownFunctionsAndArguments()
    {
        QFETCH(QString, function);
        QFETCH(QString, body);
        ServiceClient client;
        const auto reply = client.post("/rest/v1/rpc/" + function.toStdString(), body.toStdString());
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("PGRST202"));
    }

    void badArguments_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("not json") << "{p_a: 1" << 400 << "PGRST102";
        QTest::newRow("not an object") << "[1, 2]" << 400 << "PGRST102";
        QTest::newRow("text for an integer") << R"({"p_a": "1; drop table x", "p_b": 1})" << 400 << "22P02";
        QTest::newRow("fraction for an integer") << R"({"p_a": 1.5, "p_b": 1})" << 400 << "22P02";
    }
    void badArguments()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        ServiceClient client;
        const auto reply = client.post(call("scalar"), body.toStdString());
        QCOMPARE(reply.status, status);
        QCOMPARE(QString::fromStdString(reply.json()["code"].get<std::string>()), code);
    }

    void nulInATextArgumentIsRefused()
    {
        // PostgreSQL text cannot hold U+0000: the argument would reach the function cut short.
        ServiceClient client;
        const auto reply = client.post(call("refuse"), R"({"p_why": "of a\u0000 test"})");
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("22P05"));
        QVERIFY(reply.json()["message"].get<std::string>().find("refused") == std::string::npos);
    }

    void raisedExceptionsKeepTheirMessage()
    {
        ServiceClient client;
        const auto reply = client.post(call("refuse"), R"({"p_why": "of a test"})");
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("P0001"));
        QCOMPARE(reply.json()["message"].get<std::string>(), std::string("refused because of a test"));
    }

    void functionsRunAsTheCaller()
    {
        ServiceClient anonymous;
        QVERIFY(anonymous.post(call("whoami"), "{}").json()["role"] == "anon");
        const auto user = signUpAndSignIn();
        ServiceClient signedIn;
        signedIn.setBearer(user.accessToken);
        const auto me = signedIn.post(call("whoami"), "{}").json();
        QVERIFY(me["role"] == "authenticated");
        QVERIFY(me["uid"] == user.id);
    }

    void bootstrapWorkspaceReturnsTheRow()
    {
        const auto user = signUpAndSignIn();
        ServiceClient signedIn;
        signedIn.setBearer(user.accessToken);
        const auto created = signedIn.post("/rest/v1/rpc/bootstrap_workspace", R"({"workspace_name": "Acme Rentals"})");
        QCOMPARE(created.status, 200);
        const auto workspace = created.json();
        QVERIFY(workspace.is_object());
        QVERIFY(workspace["name"] == "Acme Rentals");
        const auto member =
            signedIn.get("/rest/v1/workspace_members?select=role,workspaces(*)&profile_id=eq." + user.id + "&limit=1");
        QCOMPARE(member.status, 200);
        QVERIFY(member.json()[0]["workspaces"]["id"] == workspace["id"]);

        ServiceClient anonymous;
        QCOMPARE(anonymous.post("/rest/v1/rpc/bootstrap_workspace", R"({"workspace_name": "x"})").status, 401);
    }
};

QTEST_GUILESS_MAIN(LiveTestRpcService)
#include "live_test_rpc_service.moc"
