#include "features/reports/domain/report_dataset_builder.h"
#include "features/reports/generation/pdf_report_generator.h"

#include "support/await_task.h"
#include "support/pdf_inspection.h"

#include <QRegularExpression>
#include <QTest>

namespace {

const QDateTime kGeneratedAt(QDate(2025, 2, 3), QTime(23, 45));

ReportDataset datasetOf(const QStringList& columns, const QList<ReportRow>& rows, QSet<QString> hidden = {})
{
    return ReportDataset(QStringLiteral("Payments / Allocations"), kGeneratedAt, QStringLiteral("No filters applied"),
                         columns, rows, std::move(hidden));
}

PdfInspection::Document pdfOf(const ReportDataset& dataset)
{
    return PdfInspection::read(awaitTask(generatePdfReport(dataset)));
}

// The font joins "fi" and "fl" into one glyph; searches should not depend on that.
QString withoutLigatures(QString text)
{
    text.replace(QChar(0xFB01), QStringLiteral("fi"));
    text.replace(QChar(0xFB02), QStringLiteral("fl"));
    return text;
}

QString pageText(const PdfInspection::Document& pdf, int page)
{
    return withoutLigatures(pdf.pages[page].text);
}

QList<PdfInspection::Word> findWords(const PdfInspection::Document& pdf, int page, const QString& text)
{
    QList<PdfInspection::Word> found;
    for (const PdfInspection::Word& word : pdf.pages[page].words) {
        if (withoutLigatures(word.text) == text)
            found.append(word);
    }
    return found;
}

// Every page is A4 landscape (the PDF writer rounds the media box to whole points).
void verifyLandscapeA4(const PdfInspection::Document& pdf)
{
    for (const PdfInspection::PageContent& page : pdf.pages) {
        const QSizeF size = page.size;
        QVERIFY(qAbs(size.width() - 841.8898) <= 1.0);
        QVERIFY(qAbs(size.height() - 595.2756) <= 1.0);
    }
}

// Every font of the file is one of the bundled Noto Sans faces, embedded.
void verifyOnlyNotoFonts(const PdfInspection::Document& pdf)
{
    QVERIFY(pdf.allFontsEmbedded);
    QVERIFY(!pdf.fontNames.isEmpty());
    for (const QString& name : pdf.fontNames)
        QVERIFY2(name.startsWith(QLatin1String("NotoSans")), qPrintable(name));
}

void verifyOnlyBundledFonts(const PdfInspection::Document& pdf)
{
    QVERIFY(pdf.allFontsEmbedded);
    QVERIFY(!pdf.fontNames.isEmpty());
    for (const QString& name : pdf.fontNames)
        QVERIFY2(name.endsWith(QLatin1String("NotoSans-Regular")) || name.endsWith(QLatin1String("NotoSans-Bold")),
                 qPrintable(name));
}

} // namespace

class TestPdfReportGenerator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void datasetWithoutRowsIsOnePageWithHeadingAndHeaderRow()
    {
        const PdfInspection::Document pdf =
            pdfOf(datasetOf({QStringLiteral("Property"), QStringLiteral("Amount")}, {}));
        QCOMPARE(int(pdf.pages.size()), 1);
        verifyLandscapeA4(pdf);
        verifyOnlyBundledFonts(pdf);
        const QString text = pageText(pdf, 0);
        for (const QString& part :
             {QStringLiteral("Ulmora"), QStringLiteral("Generated 2025-02-03"),
              QStringLiteral("Payments / Allocations"), QStringLiteral("No filters applied"),
              QStringLiteral("Property"), QStringLiteral("Amount"), QStringLiteral("Page 1 of 1")})
            QVERIFY2(text.contains(part), qPrintable(part));
    }

    void headingAndFooterSitInsideTheMargins()
    {
        const PdfInspection::Document pdf =
            pdfOf(datasetOf({QStringLiteral("Property")}, {{QStringLiteral("Lake View")}}));
        const QRectF brand = findWords(pdf, 0, QStringLiteral("Ulmora")).value(0).box;
        QVERIFY(qAbs(brand.left() - 28) < 1.5);
        QVERIFY(brand.top() >= 27);
        // "Generated <date>" ends at the right margin, "Page 1 of 1" at the right margin near the bottom.
        const QRectF date = findWords(pdf, 0, QStringLiteral("2025-02-03")).value(0).box;
        QVERIFY(qAbs(date.right() - (pdf.pages[0].size.width() - 28)) < 1.5);
        const QRectF pages = findWords(pdf, 0, QStringLiteral("1")).last().box;
        QVERIFY(qAbs(pages.right() - (pdf.pages[0].size.width() - 28)) < 1.5);
        QVERIFY(pages.bottom() <= pdf.pages[0].size.height() - 27);
        QVERIFY(pages.bottom() > pdf.pages[0].size.height() - 45);
    }

    void hiddenColumnIsLeftOut()
    {
        const ReportDataset dataset = datasetOf(
            {QStringLiteral("Payment ID"), QStringLiteral("Method"), QStringLiteral("Amount")},
            {{QStringLiteral("pay-7f3a"), QStringLiteral("UPI"), MoneyCell{150000}}}, {QStringLiteral("Payment ID")});
        const QString text = pageText(pdfOf(dataset), 0);
        QVERIFY(!text.contains(QLatin1String("Payment ID")));
        QVERIFY(!text.contains(QLatin1String("pay-7f3a")));
        QVERIFY(text.contains(QLatin1String("Method")));
        QVERIFY(text.contains(QStringLiteral("₹1,500.00")));
    }

    void cellsByKind()
    {
        const ReportDataset dataset = datasetOf(
            {QStringLiteral("Text"), QStringLiteral("Whole"), QStringLiteral("Decimal"), QStringLiteral("Date"),
             QStringLiteral("Money"), QStringLiteral("Empty")},
            {{QStringLiteral("=SUM(A1)"), qint64(-42), 12.0, QDate(2025, 3, 5), MoneyCell{-1234567}, ReportCell()}});
        const PdfInspection::Document pdf = pdfOf(dataset);
        const QString text = pageText(pdf, 0);
        // Text is shown as it stands (no formula guard), money with the sign before the rupee sign.
        for (const QString& part : {QStringLiteral("=SUM(A1)"), QStringLiteral("-42"), QStringLiteral("12.0"),
                                    QStringLiteral("2025-03-05"), QStringLiteral("-₹12,345.67"), QStringLiteral("—")})
            QVERIFY2(text.contains(part), qPrintable(part));
    }

    void longReportRepeatsHeadingAndHeaderRowOnEveryPage()
    {
        QList<ReportRow> rows;
        for (int i = 1; i <= 200; ++i)
            rows.append({QStringLiteral("Row%1").arg(i, 4, 10, QLatin1Char('0')), MoneyCell{i * 100}});
        const PdfInspection::Document pdf =
            pdfOf(datasetOf({QStringLiteral("Property"), QStringLiteral("Amount")}, rows));
        const int pages = int(pdf.pages.size());
        QVERIFY(pages > 2);
        verifyLandscapeA4(pdf);
        QString all;
        for (int p = 0; p < pages; ++p) {
            const QString text = pageText(pdf, p);
            QVERIFY(text.contains(QLatin1String("Payments / Allocations")));
            QCOMPARE(findWords(pdf, p, QStringLiteral("Property")).size(), 1);
            QVERIFY(text.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages)));
            // Rows stay inside the page body, above the footer.
            for (const PdfInspection::Word& word : pdf.pages[p].words) {
                if (word.text.startsWith(QLatin1String("Row")))
                    QVERIFY(word.box.bottom() < pdf.pages[p].size.height() - 28 - 8);
            }
            all += text;
        }
        // Every row once, in order.
        static const QRegularExpression rowWord(QStringLiteral("Row(\\d{4})"));
        int expected = 1;
        for (auto match = rowWord.globalMatch(all); match.hasNext(); ++expected)
            QCOMPARE(match.next().captured(1).toInt(), expected);
        QCOMPARE(expected, 201);
    }

    void rowTallerThanAPageContinuesOnTheNext()
    {
        QString note;
        for (int i = 1; i <= 3000; ++i)
            note += QStringLiteral("w%1 ").arg(i);
        note += QStringLiteral("lastword");
        const ReportDataset dataset = datasetOf({QStringLiteral("Reference/Note"), QStringLiteral("Amount")},
                                                {{note, MoneyCell{100}}, {QStringLiteral("after"), MoneyCell{200}}});
        const PdfInspection::Document pdf = pdfOf(dataset);
        QVERIFY(int(pdf.pages.size()) > 1);
        QString all;
        for (int p = 0; p < int(pdf.pages.size()); ++p)
            all += pageText(pdf, p) + QLatin1Char(' ');
        QVERIFY(all.contains(QLatin1String("w1 ")));
        QVERIFY(all.contains(QLatin1String("w1500 ")));
        QVERIFY(all.contains(QLatin1String("lastword")));
        QVERIFY(all.contains(QLatin1String("after")));
        for (int p = 0; p < int(pdf.pages.size()); ++p) {
            for (const PdfInspection::Word& word : pdf.pages[p].words)
                QVERIFY(word.box.bottom() <= pdf.pages[p].size.height() - 27);
        }
    }

    // A writer made to work one step at a time prepares its rows, 500 at a time, then writes its pages
    // one by one, and says so; the page count it gives is the document's.
    void writtenInPartsRowsThenPages()
    {
        QList<ReportRow> rows;
        for (int i = 1; i <= 1200; ++i)
            rows.append({QStringLiteral("Row%1").arg(i), MoneyCell{i * 100}});
        PdfReportWriter writer(datasetOf({QStringLiteral("Property"), QStringLiteral("Amount")}, rows));
        QList<ReportExportProgress> seen;
        while (!writer.finished()) {
            writer.write(std::chrono::milliseconds(0));
            seen.append(writer.progress());
        }
        const PdfInspection::Document pdf = PdfInspection::read(writer.takeBytes());
        const qsizetype pages = pdf.pages.size();
        QVERIFY(pages > 10);
        using Stage = ReportExportProgress::Stage;
        QList<ReportExportProgress> expected{
            {Stage::rows, 500, 1200}, {Stage::rows, 1000, 1200}, {Stage::rows, 1200, 1200}};
        for (qsizetype p = 1; p <= pages; ++p)
            expected.append({Stage::pages, p, pages});
        expected.append({Stage::pages, pages, pages}); // the step that closes the document
        QCOMPARE(seen, expected);
        QCOMPARE(pageText(pdf, int(pages) - 1).count(QStringLiteral("Row1200")), 1);
    }

    void progressText_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<qsizetype>("done");
        QTest::addColumn<qsizetype>("total");
        QTest::addColumn<QString>("text");
        const int reading = int(ReportExportProgress::Stage::reading);
        const int rows = int(ReportExportProgress::Stage::rows);
        const int pages = int(ReportExportProgress::Stage::pages);
        QTest::newRow("rows read") << reading << qsizetype(12000) << qsizetype(0) << QStringLiteral("12,000 rows read");
        QTest::newRow("lakhs of rows read")
            << reading << qsizetype(123456) << qsizetype(0) << QStringLiteral("1,23,456 rows read");
        QTest::newRow("rows") << rows << qsizetype(12000) << qsizetype(50000)
                              << QStringLiteral("12,000 of 50,000 rows");
        QTest::newRow("no rows") << rows << qsizetype(0) << qsizetype(0) << QStringLiteral("0 of 0 rows");
        QTest::newRow("lakhs of rows, grouped as the rest of the window groups figures")
            << rows << qsizetype(1234567) << qsizetype(2000000) << QStringLiteral("12,34,567 of 20,00,000 rows");
        QTest::newRow("pages") << pages << qsizetype(800) << qsizetype(2632) << QStringLiteral("Page 800 of 2,632");
        QTest::newRow("first page") << pages << qsizetype(1) << qsizetype(1) << QStringLiteral("Page 1 of 1");
    }
    void progressText()
    {
        QFETCH(int, stage);
        QFETCH(qsizetype, done);
        QFETCH(qsizetype, total);
        QFETCH(QString, text);
        QCOMPARE((ReportExportProgress{ReportExportProgress::Stage(stage), done, total}.text()), text);
    }

    void narrowColumnsKeepTheirWordsBesideAVeryWideOne()
    {
        const QString wide = QString(600, QLatin1Char('x'))
                                 .replace(QRegularExpression(QStringLiteral("(x{10})")), QStringLiteral("\\1 "));
        const ReportDataset dataset = datasetOf({QStringLiteral("Method"), QStringLiteral("Reference/Note")},
                                                {{QStringLiteral("UNALLOCATED"), wide}});
        const PdfInspection::Document pdf = pdfOf(dataset);
        QCOMPARE(findWords(pdf, 0, QStringLiteral("UNALLOCATED")).size(), 1);
        QCOMPARE(findWords(pdf, 0, QStringLiteral("Method")).size(), 1);
    }

    // Names in Devanagari and Tamil are set in the bundled faces of their scripts, in the table and in
    // the heading, and read back as text.
    void namesInIndianScripts()
    {
        const ReportDataset dataset(QStringLiteral("Tenants"), kGeneratedAt, QStringLiteral("Property: கமலா நகர"),
                                    {QStringLiteral("Tenant"), QStringLiteral("Property")},
                                    {{QStringLiteral("आशा राव"), QStringLiteral("கமலா நகர")},
                                     {QStringLiteral("Ravi Kumar"), QStringLiteral("Lake View")}});
        const PdfInspection::Document pdf = pdfOf(dataset);
        verifyOnlyNotoFonts(pdf);
        QStringList names = pdf.fontNames;
        names.sort();
        QCOMPARE(names,
                 QStringList({QStringLiteral("NotoSans-Bold"), QStringLiteral("NotoSans-Regular"),
                              QStringLiteral("NotoSansDevanagari-Regular"), QStringLiteral("NotoSansTamil-Regular")}));
        const QString text = pageText(pdf, 0);
        QVERIFY2(text.contains(QStringLiteral("आशा राव")), qPrintable(text));
        QVERIFY2(text.count(QStringLiteral("கமலா நகர")) == 2, qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Ravi Kumar")));
        QCOMPARE(pdf.title, QStringLiteral("Tenants"));
    }

    void settlementStatementOfATenantNamedInDevanagari()
    {
        const QList<SettlementStatementLine> lines{{QStringLiteral("Other"), QStringLiteral("கமலா நகர"), 25000}};
        const ReportDataset dataset = ReportDatasetBuilder::settlementStatement(
            kGeneratedAt, lines, QDate(2025, 3, 5), QStringLiteral("Lake View · Flat 2"),
            QDateTime(QDate(2025, 3, 6), QTime(10, 0)), QStringLiteral("आशा राव"));
        const PdfInspection::Document pdf = PdfInspection::read(
            awaitTask(generatePdfReport(dataset, QStringLiteral("Final Settlement Statement — आशा राव"))));
        verifyOnlyNotoFonts(pdf);
        QVERIFY(pdf.fontNames.contains(QStringLiteral("NotoSansDevanagari-Regular")));
        QVERIFY(pdf.fontNames.contains(QStringLiteral("NotoSansTamil-Regular")));
        const QString text = pageText(pdf, 0);
        QVERIFY2(text.contains(QStringLiteral("आशा राव · Lake View · Flat 2 · Moved out 05/03/2025")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("கமலா நகர")), qPrintable(text));
        QCOMPARE(pdf.title, QStringLiteral("Final Settlement Statement — आशा राव"));
    }

    void settlementStatement()
    {
        const QList<SettlementStatementLine> lines{
            {QStringLiteral("Rent"), QStringLiteral("Final rent"), 1250000},
            {QStringLiteral("Deposit"), QStringLiteral("Deposit applied"), -500000}};
        const ReportDataset dataset = ReportDatasetBuilder::settlementStatement(
            kGeneratedAt, lines, QDate(2025, 3, 5), QStringLiteral("Lake View · Flat 2"),
            QDateTime(QDate(2025, 3, 6), QTime(10, 0)), QStringLiteral("Asha Rao"));
        QCOMPARE(dataset.title(), QStringLiteral("Final Settlement Statement"));
        QCOMPARE(dataset.subtitle(),
                 QStringLiteral("Asha Rao · Lake View · Flat 2 · Moved out 05/03/2025 · Settled 06/03/2025"));
        QCOMPARE(dataset.columns(),
                 (QStringList{QStringLiteral("Category"), QStringLiteral("Description"), QStringLiteral("Amount")}));
        QVERIFY(dataset.pdfHiddenColumns().isEmpty());
        QCOMPARE(dataset.rows().size(), 2);
        QCOMPARE(dataset.rows()[1],
                 (ReportRow{QStringLiteral("Deposit"), QStringLiteral("Deposit applied"), MoneyCell{-500000}}));
        const QString text = pageText(pdfOf(dataset), 0);
        QVERIFY(text.contains(QStringLiteral("Final Settlement Statement")));
        QVERIFY(text.contains(QStringLiteral("₹12,500.00")));
        QVERIFY(text.contains(QStringLiteral("-₹5,000.00")));
    }
};

QTEST_MAIN(TestPdfReportGenerator)
#include "test_pdf_report_generator.moc"
