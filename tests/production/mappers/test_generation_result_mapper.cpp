// Rows of the charge-generation functions: all four keys with their types, only `succeeded` kept.

#include "production/supabase/mappers/generation_result_mapper.h"
#include "production/supabase/mappers/row_reading.h"

#include <QTest>

using nlohmann::ordered_json;

class TestGenerationResultMapper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wellFormedRows()
    {
        const auto rows = ordered_json::parse(
            R"([{"tenancy_id":"a","succeeded":true,"charges_created":2,"error_message":null},)"
            R"({"tenancy_id":"b","succeeded":false,"charges_created":0,"error_message":"deadlock"}])");
        const auto results = mapRows(rows, rentChargeGenerationResultFromRow);
        QCOMPARE(results.size(), 2);
        QVERIFY(results[0].succeeded);
        QVERIFY(!results[1].succeeded);
        QVERIFY(lateFeeGenerationResultFromRow(
                    ordered_json::parse(R"({"tenancy_id":"a","succeeded":true,"fees_created":1,"error_message":null})"))
                    .succeeded);
        QVERIFY(
            utilityChargeGenerationResultFromRow(
                ordered_json::parse(R"({"tenancy_id":"a","succeeded":true,"charges_created":1,"error_message":null})"))
                .succeeded);
    }

    void malformedRows_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("error message a number")
            << R"({"tenancy_id":"a","succeeded":false,"charges_created":0,"error_message":5})";
        QTest::newRow("error message missing") << R"({"tenancy_id":"a","succeeded":true,"charges_created":0})";
        QTest::newRow("succeeded as text")
            << R"({"tenancy_id":"a","succeeded":"true","charges_created":0,"error_message":null})";
        QTest::newRow("count with a decimal point")
            << R"({"tenancy_id":"a","succeeded":true,"charges_created":1.0,"error_message":null})";
        QTest::newRow("late-fee count under the rent name")
            << R"({"tenancy_id":"a","succeeded":true,"charges_created":1,"error_message":null})";
        QTest::newRow("tenancy null")
            << R"({"tenancy_id":null,"succeeded":true,"charges_created":0,"error_message":null})";
        QTest::newRow("not an object") << R"([1])";
    }

    void malformedRows()
    {
        QFETCH(QString, row);
        const auto json = ordered_json::parse(row.toStdString());
        const bool lateFeeRow = QByteArray(QTest::currentDataTag()).startsWith("late-fee");
        if (lateFeeRow)
            QVERIFY_THROWS_EXCEPTION(RowTypeError, lateFeeGenerationResultFromRow(json));
        else
            QVERIFY_THROWS_EXCEPTION(RowTypeError, rentChargeGenerationResultFromRow(json));
    }
};

QTEST_GUILESS_MAIN(TestGenerationResultMapper)
#include "test_generation_result_mapper.moc"
