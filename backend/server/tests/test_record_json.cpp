// The pieces of a record's JSON that the service writes from PostgreSQL's printed values: what
// makes a printed number a JSON number, how texts are escaped, how times are rewritten, and which
// column types are read as plain columns.
#include "record_json.h"

#include <QTest>

using namespace ulmora::backend;

class TestRecordJson : public QObject {
    Q_OBJECT

private slots:
    void jsonNumbers_data()
    {
        QTest::addColumn<QString>("printed");
        QTest::addColumn<bool>("bare");
        QTest::newRow("integer") << "1234" << true;
        QTest::newRow("negative decimal") << "-1.50" << true;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("negative zero") << "-0" << true;
        QTest::newRow("exponent") << "1.5e+300" << true;
        QTest::newRow("negative exponent") << "1e-07" << true;
        QTest::newRow("capital exponent") << "2E5" << true;
        QTest::newRow("not a number") << "NaN" << false;
        QTest::newRow("infinity") << "Infinity" << false;
        QTest::newRow("negative infinity") << "-Infinity" << false;
        QTest::newRow("leading zero") << "01" << false;
        QTest::newRow("no digits after the point") << "1." << false;
        QTest::newRow("no integer part") << ".5" << false;
        QTest::newRow("plus sign") << "+1" << false;
        QTest::newRow("exponent without digits") << "1e" << false;
        QTest::newRow("empty") << "" << false;
    }
    void jsonNumbers()
    {
        QFETCH(QString, printed);
        QFETCH(bool, bare);
        QCOMPARE(recordjson::isJsonNumber(printed.toStdString()), bare);
    }

    void textsAreEscapedAsPostgresEscapesThem_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("quoted");
        QTest::newRow("plain") << QByteArray("abc") << QByteArray("\"abc\"");
        QTest::newRow("empty") << QByteArray("") << QByteArray("\"\"");
        QTest::newRow("quote and backslash") << QByteArray("a\"b\\c") << QByteArray("\"a\\\"b\\\\c\"");
        QTest::newRow("named controls") << QByteArray("\b\f\n\r\t") << QByteArray("\"\\b\\f\\n\\r\\t\"");
        QTest::newRow("other controls in lower-case hex")
            << QByteArray("\x01\x1f", 2) << QByteArray("\"\\u0001\\u001f\"");
        QTest::newRow("delete and non-ASCII kept") << QByteArray("\x7f\xc3\xa9") << QByteArray("\"\x7f\xc3\xa9\"");
        QTest::newRow("slash kept") << QByteArray("a/b") << QByteArray("\"a/b\"");
    }
    void textsAreEscapedAsPostgresEscapesThem()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, quoted);
        std::string out = "x";
        recordjson::appendQuoted(out, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        QCOMPARE(QByteArray::fromStdString(out), "x" + quoted);
    }

    void timestampsTakeTheXmlSchemaForm_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<bool>("withZone");
        QTest::addColumn<QString>("xsd");
        QTest::newRow("zone in whole hours") << "2026-12-16 06:00:00+00" << true << "2026-12-16T06:00:00+00:00";
        QTest::newRow("negative zone") << "2026-12-16 06:00:00-03" << true << "2026-12-16T06:00:00-03:00";
        QTest::newRow("zone with minutes") << "2026-12-16 11:30:00.5+05:30" << true << "2026-12-16T11:30:00.5+05:30";
        QTest::newRow("zone with seconds") << "1850-01-01 05:53:28+05:53:28" << true << "1850-01-01T05:53:28+05:53:28";
        QTest::newRow("fraction") << "2026-12-16 06:00:00.123456+00" << true << "2026-12-16T06:00:00.123456+00:00";
        QTest::newRow("before Christ") << "0044-03-15 10:00:00+00 BC" << true << "0044-03-15T10:00:00+00:00 BC";
        QTest::newRow("five-digit year") << "10000-01-01 05:30:00+05:30" << true << "10000-01-01T05:30:00+05:30";
        QTest::newRow("infinity") << "infinity" << true << "infinity";
        QTest::newRow("negative infinity") << "-infinity" << true << "-infinity";
        QTest::newRow("without zone") << "2026-12-16 06:00:00" << false << "2026-12-16T06:00:00";
        QTest::newRow("without zone, before Christ")
            << "0044-03-15 10:00:00.123 BC" << false << "0044-03-15T10:00:00.123 BC";
    }
    void timestampsTakeTheXmlSchemaForm()
    {
        QFETCH(QString, iso);
        QFETCH(bool, withZone);
        QFETCH(QString, xsd);
        QCOMPARE(QString::fromStdString(recordjson::xsdTimestamp(iso.toStdString(), withZone)), xsd);
    }

    void plainColumnTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("plain");
        for (const char* type :
             {"uuid", "text", "bigint", "integer", "smallint", "boolean", "date", "numeric", "numeric(12,2)", "real",
              "double precision", "timestamp with time zone", "timestamp(3) without time zone", "character varying(20)",
              "character(3)", "json", "jsonb"})
            QTest::newRow(type) << type << true;
        for (const char* type : {"text[]", "numeric(12,2)[]", "interval", "bytea", "money", "point", "mood",
                                 "public.workspace_role", "time without time zone", "oid"})
            QTest::newRow(type) << type << false;
    }
    void plainColumnTypes()
    {
        QFETCH(QString, type);
        QFETCH(bool, plain);
        QCOMPARE(isPlainColumnType(type.toStdString()), plain);
    }
};

QTEST_GUILESS_MAIN(TestRecordJson)
#include "test_record_json.moc"
