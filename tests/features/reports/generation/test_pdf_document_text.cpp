// Every kind of PDF the program writes (the receipt, the move-out statement and each report area), with
// names in each script of India the program bundles a face for, Latin words the faces join into
// ligatures and the widest amount: read back with poppler, the text holds every value exactly as it was
// written; every font is a bundled face, embedded and subset; no glyph is the empty box, neither when
// the text is shaped nor in the written file.
#include "features/rent/generation/receipt_pdf_generator.h"
#include "features/reports/domain/report_dataset_builder.h"
#include "features/reports/generation/pdf_report_generator.h"
#include "features/reports/generation/pdf_text_block.h"
#include "platform/documents/pdf_fonts.h"

#include "support/await_task.h"
#include "support/ledger_fixtures.h"
#include "support/pdf_inspection.h"

#include <QSet>
#include <QTest>

namespace {

const QDateTime kGeneratedAt(QDate(2025, 2, 3), QTime(9, 30));
// An amount of twelve digits: 9,99,99,99,999.99 rupees.
constexpr qint64 kWidestAmount = 999999999999;
const QString kWidestAmountText = QStringLiteral("₹9,99,99,99,999.99");
// Words that the faces draw with the fi, fl and ffi ligatures.
const QString kUnit = QStringLiteral("Office 5, first floor");
const QString kNote = QStringLiteral("Waffle iron refund, flat fee");

struct Names {
    QString tenant;
    QString property;
};

const QHash<QString, Names>& namesByScript()
{
    static const QHash<QString, Names> names{
        {QStringLiteral("Devanagari"), {QStringLiteral("आशा वर्मा"), QStringLiteral("श्री कृष्ण निवास")}},
        {QStringLiteral("Bengali"), {QStringLiteral("সৌমিত্র চট্টোপাধ্যায়"), QStringLiteral("শান্তিনিকেতন ভবন")}},
        {QStringLiteral("Gurmukhi"), {QStringLiteral("ਗੁਰਪ੍ਰੀਤ ਸਿੰਘ"), QStringLiteral("ਅੰਮ੍ਰਿਤਸਰ ਨਿਵਾਸ")}},
        {QStringLiteral("Gujarati"), {QStringLiteral("ધ્રુવ પટેલ"), QStringLiteral("શ્રીજી એપાર્ટમેન્ટ")}},
        {QStringLiteral("Oriya"), {QStringLiteral("ସୁଭଶ୍ରୀ ମହାପାତ୍ର"), QStringLiteral("ଜଗନ୍ନାଥ ନିବାସ")}},
        {QStringLiteral("Tamil"), {QStringLiteral("கார்த்திகேயன் சுப்ரமணியம்"), QStringLiteral("கமலா நகர்")}},
        {QStringLiteral("Telugu"), {QStringLiteral("శ్రీనివాస్ రెడ్డి"), QStringLiteral("లక్ష్మీ నిలయం")}},
        {QStringLiteral("Kannada"), {QStringLiteral("ಪ್ರಶಾಂತ್ ಕುಮಾರ್"), QStringLiteral("ಶ್ರೀ ಸಾಯಿ ಕೃಪಾ")}},
        {QStringLiteral("Malayalam"), {QStringLiteral("ശ്രീക്കുട്ടി നായർ"), QStringLiteral("കൃഷ്ണ വിലാസം")}},
    };
    return names;
}

struct Document {
    QByteArray bytes;
    QStringList values; // every text the document must give back whole
};

PaymentDetailsLine otherLine(const QString& description, qint64 amount)
{
    PaymentDetailsLine line = fixtures::rentDetailsLine(amount, amount, amount, std::nullopt);
    line.chargeType = PayableChargeType::other;
    line.description = description;
    return line;
}

Document receipt(const Names& names)
{
    PaymentDetailsData data;
    data.payment.id = QStringLiteral("pay-33");
    data.payment.amountMinorUnits = kWidestAmount;
    data.payment.method = PaymentMethod::cash;
    data.payment.paidAt = QDateTime(QDate(2025, 3, 7), QTime(18, 30));
    data.snapshot = PaymentReceiptSnapshot{QStringLiteral("RCT-000033"), names.tenant, names.property, kUnit};
    data.lines = {fixtures::rentDetailsLine(100000, 100000, 100000, QDate(2025, 2, 5)),
                  fixtures::rentDetailsLine(100000, 100000, 100000, QDate(2025, 3, 5)),
                  otherLine(kNote, kWidestAmount - 200000)};
    return {awaitTask(generateReceiptPdf(data)),
            {names.tenant, names.property, kUnit, QStringLiteral("Multiple billing periods"), QStringLiteral("Cash"),
             kNote, QStringLiteral("TOTAL RECEIVED ") + kWidestAmountText, QStringLiteral("RCT-000033")}};
}

Document statement(const Names& names)
{
    const QList<SettlementStatementLine> lines{{QStringLiteral("Other"), kNote, kWidestAmount},
                                               {QStringLiteral("Deposit"), QStringLiteral("Deposit applied"), -500000}};
    const ReportDataset dataset = ReportDatasetBuilder::settlementStatement(
        kGeneratedAt, lines, QDate(2025, 3, 5), names.property + QStringLiteral(" · ") + kUnit,
        QDateTime(QDate(2025, 3, 6), QTime(10, 0)), names.tenant);
    return {awaitTask(generatePdfReport(dataset)),
            {names.tenant + QStringLiteral(" · ") + names.property + QStringLiteral(" · ") + kUnit, kNote,
             kWidestAmountText, QStringLiteral("-₹5,000.00"), QStringLiteral("Final Settlement Statement")}};
}

ReportDataset areaDataset(ReportArea area, const Names& names)
{
    const QString subtitle = QStringLiteral("No filters applied");
    switch (area) {
    case ReportArea::properties:
        return ReportDatasetBuilder::properties(
            {{names.property, PropertyType::residential, kUnit, 10, 9, 1, kWidestAmount}}, subtitle, kGeneratedAt);
    case ReportArea::units:
        return ReportDatasetBuilder::units(
            {{names.property, kUnit, PropertyType::commercial, kWidestAmount, true, names.tenant}}, subtitle,
            kGeneratedAt);
    case ReportArea::tenants:
        return ReportDatasetBuilder::tenants(
            {{names.tenant, QStringLiteral("+91 98765 43210"), names.property, kUnit, kWidestAmount}}, subtitle,
            kGeneratedAt);
    case ReportArea::tenancies:
        return ReportDatasetBuilder::tenancies({{names.property, kUnit, names.tenant, QDate(2024, 4, 1), std::nullopt,
                                                 kWidestAmount, TenancyState::active}},
                                               subtitle, kGeneratedAt);
    case ReportArea::rentCharges:
        return ReportDatasetBuilder::rentCharges(
            {{names.property, kUnit, names.tenant, QDate(2025, 2, 5), kWidestAmount, RentChargeStatus::pending,
              RentChargeStatus::overdue}},
            subtitle, kGeneratedAt);
    case ReportArea::paymentsAndAllocations:
        return ReportDatasetBuilder::payments(
            {{QStringLiteral("pay-33"), QDateTime(QDate(2025, 2, 7), QTime(18, 0)), PaymentMethod::cash, kNote, false,
              kWidestAmount, names.property, kUnit, names.tenant, QDate(2025, 2, 5)}},
            subtitle, kGeneratedAt);
    case ReportArea::electricity:
    case ReportArea::water:
        return ReportDatasetBuilder::utilityCharges(
            area,
            {{names.property, kUnit, names.tenant, QDate(2025, 1, 1), QDate(2025, 1, 31), UtilityBillingMode::metered,
              1200500, 1320500, 850, std::nullopt, kWidestAmount}},
            subtitle, kGeneratedAt);
    case ReportArea::securityDeposits:
        return ReportDatasetBuilder::securityDeposits(
            {{names.property, kUnit, names.tenant, kWidestAmount, SecurityDepositState::active, true,
              SecurityDepositTransactionType::deduction, kWidestAmount, QDate(2025, 3, 5), kNote}},
            subtitle, kGeneratedAt);
    }
    return ReportDatasetBuilder::properties({}, subtitle, kGeneratedAt);
}

Document report(ReportArea area, const Names& names)
{
    QStringList values{names.property, kUnit, kWidestAmountText, QStringLiteral("No filters applied")};
    if (area != ReportArea::properties)
        values.append(names.tenant);
    if (area == ReportArea::paymentsAndAllocations || area == ReportArea::securityDeposits)
        values.append(kNote);
    return {awaitTask(generatePdfReport(areaDataset(area, names))), values};
}

Document document(const QString& kind, const Names& names)
{
    if (kind == QLatin1String("receipt"))
        return receipt(names);
    if (kind == QLatin1String("statement"))
        return statement(names);
    for (const ReportArea area : allReportAreas()) {
        if (reportAreaTitle(area) == kind)
            return report(area, names);
    }
    qFatal("no such document");
}

// Whether `value` reads back whole: as it stands in the text, or, where a table cell wrapped it over
// lines (and a reader takes the lines of a row across its cells), each of its words whole and in turn.
bool readsBack(const QString& text, const QList<PdfInspection::Word>& words, const QString& value)
{
    if (text.contains(value))
        return true;
    qsizetype at = 0;
    for (const QString& word : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        while (at < words.size() && words[at].text != word)
            ++at;
        if (at == words.size())
            return false;
        ++at;
    }
    return true;
}

QSet<QString> bundledFaceNames(const PdfFonts& fonts)
{
    QSet<QString> names;
    for (int face = 0; face < fonts.faceCount(); ++face) {
        for (const BundledFonts::Weight weight : {BundledFonts::Weight::regular, BundledFonts::Weight::bold})
            names.insert(fonts.face(face, weight).postScriptName);
    }
    return names;
}

} // namespace

class TestPdfDocumentText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyValueReadsBackWholeInBundledFaces_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("script");
        QStringList kinds{QStringLiteral("receipt"), QStringLiteral("statement")};
        for (const ReportArea area : allReportAreas())
            kinds.append(reportAreaTitle(area));
        for (const QString& kind : kinds) {
            for (const QString& script : BundledFonts::scripts())
                QTest::addRow("%s, %s", qPrintable(kind), qPrintable(script)) << kind << script;
        }
    }
    void everyValueReadsBackWholeInBundledFaces()
    {
        QFETCH(QString, kind);
        QFETCH(QString, script);
        const Names names = namesByScript().value(script);
        QVERIFY(!names.tenant.isEmpty());
        const PdfFonts fonts = PdfFonts::load();
        const Document written = document(kind, names);

        // When shaped, every character of every value has its glyph.
        for (const QString& value : written.values) {
            for (const PdfFont font : {PdfFont::regular(8), PdfFont::bold(10)})
                QVERIFY2(!PdfTextBlock(fonts, value, font, 10000).hasMissingGlyph(), qPrintable(value));
        }
        const PdfInspection::Document pdf = PdfInspection::read(written.bytes);
        QString text;
        QList<PdfInspection::Word> words;
        for (const PdfInspection::PageContent& page : pdf.pages) {
            text += page.text + QLatin1Char('\n');
            words += page.words;
        }
        text = text.simplified();
        for (const QString& value : written.values)
            QVERIFY2(readsBack(text, words, value), qPrintable(value + QStringLiteral(" not in: ") + text));
        QVERIFY(!text.contains(QChar(0xFB01)) && !text.contains(QChar(0xFB02)) && !text.contains(QChar(0xFB03)));

        QVERIFY(pdf.allFontsEmbedded);
        QVERIFY(pdf.allFontsSubset);
        const QSet<QString> bundled = bundledFaceNames(fonts);
        for (const QString& name : pdf.fontNames)
            QVERIFY2(bundled.contains(name), qPrintable(name));
        QVERIFY2(pdf.fontNames.contains(QStringLiteral("NotoSans") + script + QStringLiteral("-Regular")) ||
                     pdf.fontNames.contains(QStringLiteral("NotoSans") + script + QStringLiteral("-Bold")),
                 qPrintable(pdf.fontNames.join(QLatin1Char(' '))));
        // Nor does the file draw an empty box anywhere.
        QCOMPARE(PdfInspection::boxGlyphsShown(written.bytes), 0);
    }

    // The file check sees a box where there is one: a letter no bundled face has.
    void aLetterNoBundledFaceHasIsSeenAsABox()
    {
        const Names names{QStringLiteral("王 Wang"), QStringLiteral("Lake View")};
        const PdfFonts fonts = PdfFonts::load();
        QVERIFY(PdfTextBlock(fonts, names.tenant, PdfFont::regular(8), 1000).hasMissingGlyph());
        for (const QString& kind : {QStringLiteral("receipt"), QStringLiteral("Tenants")}) {
            const Document written = document(kind, names);
            QVERIFY2(PdfInspection::boxGlyphsShown(written.bytes) >= 1, qPrintable(kind));
            // The letter is still the document's text.
            QVERIFY(PdfInspection::read(written.bytes).pages[0].text.contains(names.tenant));
        }
    }
};

QTEST_MAIN(TestPdfDocumentText)
#include "test_pdf_document_text.moc"
