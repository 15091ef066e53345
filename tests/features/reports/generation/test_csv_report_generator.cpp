#include "features/reports/generation/csv_injection_guard.h"
#include "features/reports/generation/csv_report_generator.h"

#include <QTest>

namespace {

ReportDataset datasetOf(const QStringList& columns, const QList<ReportRow>& rows, QSet<QString> hidden = {})
{
    return ReportDataset(QStringLiteral("Rent Charges"), QDateTime(QDate(2025, 2, 3), QTime(9, 30)),
                         QStringLiteral("No filters applied"), columns, rows, std::move(hidden));
}

QString csvText(const ReportDataset& dataset)
{
    return QString::fromUtf8(generateCsvReport(dataset));
}

} // namespace

class TestCsvReportGenerator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void guard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("formula") << QStringLiteral("=SUM(A1)") << QStringLiteral("'=SUM(A1)");
        QTest::newRow("plus") << QStringLiteral("+91 98765") << QStringLiteral("'+91 98765");
        QTest::newRow("minus") << QStringLiteral("-5") << QStringLiteral("'-5");
        QTest::newRow("at sign") << QStringLiteral("@cmd") << QStringLiteral("'@cmd");
        QTest::newRow("tab") << QStringLiteral("\tx") << QStringLiteral("'\tx");
        QTest::newRow("carriage return") << QStringLiteral("\rx") << QStringLiteral("'\rx");
        QTest::newRow("line feed is not guarded") << QStringLiteral("\nx") << QStringLiteral("\nx");
        QTest::newRow("space is not guarded") << QStringLiteral(" =x") << QStringLiteral(" =x");
        QTest::newRow("inner equals stays") << QStringLiteral("a=b") << QStringLiteral("a=b");
        QTest::newRow("empty") << QString() << QString();
    }
    void guard()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(sanitizeCsvCell(text), expected);
    }

    void datasetWithoutRowsIsTheHeaderRecordAlone()
    {
        QCOMPARE(generateCsvReport(datasetOf({QStringLiteral("Property"), QStringLiteral("Rate / Fixed Charge")}, {})),
                 QByteArray("Property,Rate / Fixed Charge"));
    }

    void cellsByKind()
    {
        const ReportDataset dataset = datasetOf(
            {QStringLiteral("Payment ID"), QStringLiteral("Text"), QStringLiteral("Whole"), QStringLiteral("Decimal"),
             QStringLiteral("Date"), QStringLiteral("Money"), QStringLiteral("Empty")},
            {{QStringLiteral("p-1"), QStringLiteral("=SUM(A1)"), qint64(-42), 12.0, QDate(2025, 3, 5), MoneyCell{-1250},
              ReportCell()},
             {QStringLiteral("p-2"), QStringLiteral("-5"), qint64(7), 12.345, QDate(987, 1, 2), MoneyCell{123456789},
              QString()}},
            {QStringLiteral("Payment ID")});
        // Every column is written, also the one the PDF hides; numbers, money and dates are never guarded.
        QCOMPARE(csvText(dataset), QStringLiteral("Payment ID,Text,Whole,Decimal,Date,Money,Empty\r\n"
                                                  "p-1,'=SUM(A1),-42,12.0,2025-03-05,-12.50,\r\n"
                                                  "p-2,'-5,7,12.345,0987-01-02,1234567.89,"));
    }

    void quoting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("comma") << QStringLiteral("Flat 2, Block A") << QStringLiteral("\"Flat 2, Block A\"");
        QTest::newRow("double quote") << QStringLiteral("he said \"x\"") << QStringLiteral("\"he said \"\"x\"\"\"");
        QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
        QTest::newRow("carriage return first: guarded, then quoted")
            << QStringLiteral("\rx") << QStringLiteral("\"'\rx\"");
        QTest::newRow("trailing space") << QStringLiteral("x ") << QStringLiteral("\"x \"");
        QTest::newRow("leading space") << QStringLiteral(" x") << QStringLiteral("\" x\"");
        QTest::newRow("inner space stays bare") << QStringLiteral("Rent due") << QStringLiteral("Rent due");
        QTest::newRow("non-ASCII raw") << QStringLiteral("₹ राम") << QStringLiteral("₹ राम");
    }
    void quoting()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        const ReportDataset dataset = datasetOf({QStringLiteral("Note")}, {{text}});
        QCOMPARE(csvText(dataset), QStringLiteral("Note\r\n") + field);
    }

    void headersAreQuotedButNeverGuarded()
    {
        const ReportDataset dataset = datasetOf({QStringLiteral("=x"), QStringLiteral("a,b")}, {});
        QCOMPARE(csvText(dataset), QStringLiteral("=x,\"a,b\""));
    }

    void writesUtf8WithoutByteOrderMark()
    {
        const QByteArray bytes = generateCsvReport(datasetOf({QStringLiteral("Tenant")}, {{QStringLiteral("₹ राम")}}));
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(bytes, QByteArray("Tenant\r\n\xE2\x82\xB9 \xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xAE"));
    }
};

QTEST_GUILESS_MAIN(TestCsvReportGenerator)
#include "test_csv_report_generator.moc"
