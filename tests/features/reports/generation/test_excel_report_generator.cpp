#include "features/reports/domain/report_dataset_builder.h"
#include "features/reports/generation/excel_report_generator.h"
#include "support/xlsx_inspection.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>

namespace {

using XlsxInspection::Cell;
using XlsxInspection::Workbook;

Workbook readWorkbook(const QByteArray& bytes)
{
    return XlsxInspection::read(bytes);
}

ReportDataset datasetOf(const QString& title, const QStringList& columns, const QList<ReportRow>& rows)
{
    return ReportDataset(title, QDateTime(QDate(2025, 2, 3), QTime(23, 59)), QStringLiteral("Property: Lake View"),
                         columns, rows);
}

} // namespace

class TestExcelReportGenerator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headingLinesHeadersAndRows()
    {
        const ReportDataset dataset =
            datasetOf(QStringLiteral("Rent Charges"), {QStringLiteral("Property"), QStringLiteral("Amount")},
                      {{QStringLiteral("Lake View"), MoneyCell{12345}}});
        const Workbook book = readWorkbook(generateExcelReport(dataset));
        QCOMPARE(book.sheetNames, QStringList{QStringLiteral("Rent Charges")});
        QCOMPARE(book.text(QStringLiteral("A1")), QStringLiteral("Rent Charges"));
        QCOMPARE(book.text(QStringLiteral("A2")), QStringLiteral("Property: Lake View"));
        QCOMPARE(book.text(QStringLiteral("A3")), QStringLiteral("Generated 2025-02-03"));
        QVERIFY(!book.cells.contains(QStringLiteral("A4")));
        QCOMPARE(book.text(QStringLiteral("A5")), QStringLiteral("Property"));
        QCOMPARE(book.text(QStringLiteral("B5")), QStringLiteral("Amount"));
        QCOMPARE(book.text(QStringLiteral("A6")), QStringLiteral("Lake View"));
        QCOMPARE(book.cells.value(QStringLiteral("B6")).type, QString());
        QCOMPARE(book.cells.value(QStringLiteral("B6")).value, QStringLiteral("123.45"));
    }

    void datasetWithoutRowsHasHeadingAndHeadersOnly()
    {
        const Workbook book =
            readWorkbook(generateExcelReport(datasetOf(QStringLiteral("Units"), {QStringLiteral("Unit")}, {})));
        QCOMPARE(book.cells.keys(),
                 (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("A5")}));
    }

    void cellsByKind()
    {
        const ReportDataset dataset = datasetOf(
            QStringLiteral("Kinds"),
            {QStringLiteral("Text"), QStringLiteral("Whole"), QStringLiteral("Decimal"), QStringLiteral("Date"),
             QStringLiteral("Money"), QStringLiteral("Empty"), QStringLiteral("Empty text")},
            {{QStringLiteral("=SUM(A1)"), qint64(-42), 12.345, QDate(2025, 3, 5), MoneyCell{-150000}, ReportCell(),
              QString()}});
        const Workbook book = readWorkbook(generateExcelReport(dataset));
        // A formula-like text is stored as text, unchanged.
        QCOMPARE(book.cells.value(QStringLiteral("A6")).type, QStringLiteral("inlineStr"));
        QCOMPARE(book.text(QStringLiteral("A6")), QStringLiteral("=SUM(A1)"));
        QCOMPARE(book.cells.value(QStringLiteral("B6")).value, QStringLiteral("-42"));
        QCOMPARE(book.cells.value(QStringLiteral("C6")).value, QStringLiteral("12.345"));
        const Cell date = book.cells.value(QStringLiteral("D6"));
        QCOMPARE(date.value, QStringLiteral("45721"));
        QCOMPARE(book.styleFormats.value(date.style.toInt()), QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(book.cells.value(QStringLiteral("E6")).value, QStringLiteral("-1500"));
        QVERIFY(!book.cells.contains(QStringLiteral("F6")));
        QVERIFY(!book.cells.contains(QStringLiteral("G6")));
    }

    void sheetName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("payments") << QStringLiteral("Payments / Allocations")
                                  << QStringLiteral("Payments - Allocations");
        QTest::newRow("forbidden characters") << QStringLiteral(":\\/?*[]") << QStringLiteral("-------");
        QTest::newRow("long") << QString(40, QLatin1Char('x')) << QString(31, QLatin1Char('x'));
        QTest::newRow("empty") << QString() << QStringLiteral("Report");
        QTest::newRow("Sheet1 stays alone") << QStringLiteral("Sheet1") << QStringLiteral("Sheet1");
    }
    void sheetName()
    {
        QFETCH(QString, title);
        QFETCH(QString, sheet);
        const Workbook book = readWorkbook(generateExcelReport(datasetOf(title, {QStringLiteral("A")}, {})));
        QCOMPARE(book.sheetNames, QStringList{sheet});
    }

    // A cell holds at most 32,767 characters: a longer text is cut with a visible marker, and the rest
    // of the report is written as usual.
    void textsLongerThanACellHoldsAreCutWithAMarker_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::newRow("exactly the limit") << QString(32767, QLatin1Char('a')) << false;
        QTest::newRow("one over") << QString(32768, QLatin1Char('b')) << true;
        QTest::newRow("a long note") << QString(40000, QLatin1Char('c')) << true;
        // An emoji across the cut goes whole rather than leave half a character.
        QString emoji = QString(32767 - 46, QLatin1Char('d')) + QStringLiteral("😀") + QString(100, QLatin1Char('d'));
        QTest::newRow("no half character") << emoji << true;
    }
    void textsLongerThanACellHoldsAreCutWithAMarker()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        const ReportDataset dataset =
            datasetOf(QStringLiteral("Payments"), {QStringLiteral("Reference/Note"), QStringLiteral("Amount")},
                      {{text, MoneyCell{5000}}, {QStringLiteral("short"), MoneyCell{100}}});
        const Workbook book = readWorkbook(generateExcelReport(dataset));
        const QString stored = book.text(QStringLiteral("A6"));
        const QString marker = QStringLiteral("… [cut: longer than a spreadsheet cell holds]");
        QVERIFY(stored.size() <= 32767);
        if (!cut) {
            QCOMPARE(stored, text);
        } else {
            QVERIFY(stored.endsWith(marker));
            const QString kept = stored.chopped(marker.size());
            QVERIFY(text.startsWith(kept));
            QVERIFY(kept.size() >= 32767 - marker.size() - 1);
            QVERIFY(!kept.back().isHighSurrogate());
        }
        QCOMPARE(book.cells.value(QStringLiteral("B6")).value, QStringLiteral("50"));
        QCOMPARE(book.text(QStringLiteral("A7")), QStringLiteral("short"));
    }

    void paymentsKeepTheColumnThePdfHides()
    {
        const PaymentAllocationReportRow row{QStringLiteral("pay-1"),
                                             QDateTime(QDate(2025, 3, 5), QTime(22, 30)),
                                             PaymentMethod::bank,
                                             std::nullopt,
                                             true,
                                             5000,
                                             std::nullopt,
                                             std::nullopt,
                                             std::nullopt,
                                             std::nullopt};
        const ReportDataset dataset =
            ReportDatasetBuilder::payments({row}, QStringLiteral("No filters applied"), QDateTime::currentDateTime());
        const Workbook book = readWorkbook(generateExcelReport(dataset));
        QCOMPARE(book.text(QStringLiteral("A5")), QStringLiteral("Payment ID"));
        QCOMPARE(book.text(QStringLiteral("A6")), QStringLiteral("pay-1"));
    }

    void numbersUseAPointUnderACommaLocale()
    {
        // A locale with a decimal comma, compiled into a folder of this test.
        QTemporaryDir locales;
        const int built = QProcess::execute(QStringLiteral("localedef"),
                                            {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                             QStringLiteral("UTF-8"), locales.filePath(QStringLiteral("de_DE.UTF-8"))});
        qputenv("LOCPATH", QFile::encodeName(locales.path()));
        const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        if (!set) {
            qunsetenv("LOCPATH");
            QSKIP(qPrintable(QStringLiteral("no de_DE locale (localedef gave %1)").arg(built)));
        }
        QCOMPARE(QByteArray(localeconv()->decimal_point), QByteArray(","));
        const Workbook book = readWorkbook(generateExcelReport(
            datasetOf(QStringLiteral("Money"), {QStringLiteral("Amount")}, {{MoneyCell{12345}}, {1.5}})));
        // The process's locale is left as it was.
        QCOMPARE(QByteArray(localeconv()->decimal_point), QByteArray(","));
        std::setlocale(LC_NUMERIC, "C");
        qunsetenv("LOCPATH");
        QCOMPARE(book.cells.value(QStringLiteral("A6")).value, QStringLiteral("123.45"));
        QCOMPARE(book.cells.value(QStringLiteral("A7")).value, QStringLiteral("1.5"));
    }
};

QTEST_GUILESS_MAIN(TestExcelReportGenerator)
#include "test_excel_report_generator.moc"
