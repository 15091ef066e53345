#include "platform/supabase/auth_error.h"
#include "platform/supabase/backend_error.h"

#include <QTest>

namespace {

void backendErrorBody_dataRows()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("detailsNull");

    QTest::newRow("check violation")
        << 400
        << QByteArray(
               R"({"code":"23514","details":"Failing row contains (x).","hint":null,)"
               R"("message":"new row for relation \"tenancies\" violates check constraint \"tenancies_due_day_range_chk\""})")
        << "23514"
        << "new row for relation \"tenancies\" violates check constraint \"tenancies_due_day_range_chk\""
        << "Failing row contains (x)." << QString() << false;
    QTest::newRow("no rows")
        << 406
        << QByteArray(
               R"({"code":"PGRST116","message":"JSON object requested, multiple (or no) rows returned","details":"The result contains 0 rows","hint":null})")
        << "PGRST116"
        << "JSON object requested, multiple (or no) rows returned"
        << "The result contains 0 rows" << QString() << false;
    QTest::newRow("details as an object")
        << 400 << QByteArray(R"({"code":"P0001","message":"m","details":{"a":1},"hint":"h"})") << "P0001"
        << "m"
        << R"({"a":1})"
        << "h" << false;
    QTest::newRow("body that is not JSON") << 502 << QByteArray("Bad Gateway") << "502"
                                           << "Bad Gateway" << QString() << QString() << true;
    QTest::newRow("empty body") << 500 << QByteArray() << "500"
                                << "The back end answered with status 500." << QString() << QString() << true;
}

void authErrorBody_dataRows()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("current shape")
        << 400
        << QByteArray(
               R"({"code":"invalid_credentials","error_code":"invalid_credentials","msg":"Invalid login credentials"})")
        << "invalid_credentials"
        << "Invalid login credentials";
    QTest::newRow("older shape, numeric code")
        << 429
        << QByteArray(R"({"code":429,"error_code":"over_email_send_rate_limit","msg":"Email rate limit exceeded"})")
        << "over_email_send_rate_limit"
        << "Email rate limit exceeded";
    QTest::newRow("weak password without a code")
        << 422
        << QByteArray(R"({"msg":"Password should be at least 6 characters","weak_password":{"reasons":["length"]}})")
        << "weak_password"
        << "Password should be at least 6 characters";
    QTest::newRow("OAuth shape") << 400
                                 << QByteArray(
                                        R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})")
                                 << ""
                                 << "Invalid Refresh Token";
    QTest::newRow("not JSON") << 503 << QByteArray("upstream down") << ""
                              << "upstream down";
    QTest::newRow("object without a message") << 500 << QByteArray("{}") << ""
                                              << "The authentication service answered with status 500.";
}

} // namespace

class TestBackendErrors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backendErrorBody_data() { backendErrorBody_dataRows(); }
    void backendErrorBody()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const BackendError error = BackendError::fromResponse(status, body);
        QTEST(error.code(), "code");
        QTEST(error.message(), "message");
        QTEST(error.details(), "details");
        QTEST(error.hint(), "hint");
        QTEST(error.details().isNull(), "detailsNull");
        QCOMPARE(error.httpStatus(), status);
        QCOMPARE(QString::fromStdString(error.what()), error.message());
    }

    void authErrorBody_data() { authErrorBody_dataRows(); }
    void authErrorBody()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const AuthError error = AuthError::fromResponse(status, body);
        QTEST(error.code(), "code");
        QTEST(error.message(), "message");
        QCOMPARE(error.status(), status);
    }
};

QTEST_GUILESS_MAIN(TestBackendErrors)
#include "test_backend_errors.moc"
