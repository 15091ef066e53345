// The table's pages against the same pages painted the plain way: every cell on its own, its header
// fill, each line of its text drawn by itself and its box stroked. The table gathers a page's
// texts and grid and draws each at once; the pages must come out the same: the same characters in
// the same places, and the same fills and lines everywhere else.
#include "features/reports/generation/pdf_table_layout.h"
#include "platform/documents/pdf_canvas.h"
#include "platform/documents/pdf_fonts.h"

#include "support/pdf_inspection.h"

#include <QPainter>
#include <QTest>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

constexpr qreal kPadding = 5;
constexpr qreal kTop = 20;
constexpr int kDpi = 96;
const QColor kGrid(0xBD, 0xBD, 0xBD);
const QColor kHeaderFill(0xEE, 0xEE, 0xEE);

using PagePainter = std::function<void(PdfCanvas&, PdfTableLayout&, int page)>;

const PdfTableLayout::Style kStyle{PdfFont::bold(9), PdfFont::regular(8), kPadding};

// A document of the table's pages, each painted by `paint`.
QByteArray tableDocument(const QStringList& headers, const QList<QStringList>& rows, qreal width, qreal pageHeight,
                         const std::function<PagePainter(const PdfFonts&)>& painterFor)
{
    const PdfFonts fonts = PdfFonts::load();
    PdfCanvas canvas(QSizeF(841.8898, 595.2756), 28);
    PdfTableLayout table(fonts, headers, rows, kStyle);
    table.measureRows(0, rows.size());
    table.layOut(width, pageHeight);
    const PagePainter paint = painterFor(fonts);
    for (int page = 0; page < int(table.pages().size()); ++page) {
        if (page > 0)
            canvas.newPage();
        paint(canvas, table, page);
    }
    return canvas.finish();
}

// The plain way: each cell filled (the header), each line of its text drawn alone, its box stroked.
PagePainter plainPainter(const QStringList& headers, const QList<QStringList>& rows, const PdfFonts& fonts)
{
    return [=, &fonts](PdfCanvas& canvas, PdfTableLayout& table, int page) {
        const QList<qreal>& widths = table.columnWidths();
        const auto paintCell = [&](const PdfTextBlock& block, qreal x, qreal top, qreal width, qreal height, int first,
                                   int end, bool whole, bool header) {
            const QRectF box(x, top, width, height);
            if (header)
                canvas.fillRect(box, kHeaderFill);
            qreal y = whole ? top + (height - block.height(first, end)) / 2 : top + kPadding;
            for (int line = first; line < end; ++line) {
                PdfGlyphRuns runs;
                block.place(runs, QPointF(x + kPadding, y), line, line + 1);
                runs.draw(canvas);
                y += block.height(line, line + 1);
            }
            canvas.strokeRect(box, kGrid, kStyle.lineWidth);
        };
        qreal x = 0;
        for (qsizetype c = 0; c < headers.size(); ++c) {
            const PdfTextBlock block(fonts, headers[c], kStyle.headerFont, widths[c] - 2 * kPadding, Qt::AlignHCenter);
            paintCell(block, x, kTop, widths[c], table.headerHeight(), 0, block.lineCount(), true, true);
            x += widths[c];
        }
        qreal y = kTop + table.headerHeight();
        for (const PdfTableLayout::Slice& slice : table.pages()[page]) {
            x = 0;
            for (qsizetype c = 0; c < headers.size(); ++c) {
                const PdfTextBlock block(fonts, rows[slice.row][c], kStyle.bodyFont, widths[c] - 2 * kPadding);
                const int first = slice.wholeRow() ? 0 : slice.firstLine[c];
                const int end = slice.wholeRow() ? block.lineCount() : slice.endLine[c];
                paintCell(block, x, y, widths[c], slice.height, first, end, slice.wholeRow(), false);
                x += widths[c];
            }
            y += slice.height;
        }
    };
}

PagePainter tablePainter()
{
    return [](PdfCanvas& canvas, PdfTableLayout& table, int page) { table.paintPage(canvas, page, kTop); };
}

// Every pixel outside the words' boxes (grown by a point), that is the fills and the grid.
void verifySameOutsideText(const PdfInspection::PageContent& expected, const PdfInspection::PageContent& actual,
                           int page)
{
    QImage mask(expected.image.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter masking(&mask);
    masking.scale(kDpi / 72.0, kDpi / 72.0);
    for (const PdfInspection::Word& word : expected.words)
        masking.fillRect(word.box.adjusted(-1, -1, 1, 1), Qt::white);
    masking.end();
    const QImage a = expected.image.convertToFormat(QImage::Format_RGB32);
    const QImage b = actual.image.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(b.size(), a.size());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (qGray(mask.pixel(x, y)) != 0)
                continue;
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > 2 || qAbs(qGreen(p) - qGreen(q)) > 2 || qAbs(qBlue(p) - qBlue(q)) > 2)
                ++differing;
        }
    }
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("page %1: %2 pixels differ").arg(page + 1).arg(differing)));
}

} // namespace

class TestPdfTablePainting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesAsWhenEachCellIsPaintedAlone_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("pageHeight");
        const QStringList headers{QStringLiteral("Property"), QStringLiteral("Tenant"), QStringLiteral("Amount")};

        QList<QStringList> ledger;
        for (int i = 1; i <= 90; ++i)
            ledger.append({QStringLiteral("Block %1").arg(1 + i / 10), QStringLiteral("Tenant %1").arg(i),
                           QStringLiteral("₹%1,000.00").arg(i)});
        QTest::newRow("one line each, over pages") << headers << ledger << qreal(600) << qreal(400);
        QTest::newRow("Indian scripts")
            << QStringList{QStringLiteral("किरायेदार"), QStringLiteral("Tenant"), QStringLiteral("Amount")}
            << QList<QStringList>{{QStringLiteral("आशा राव"), QStringLiteral("கமலா நகர"), QStringLiteral("ਗੁਰਪ੍ਰੀਤ ਸਿੰਘ")},
                                  {QStringLiteral("Ravi Kumar"), QStringLiteral("శ్రీనివాస్"), QStringLiteral("—")}}
            << qreal(600) << qreal(400);
        // Texts whose glyphs alone tell them come before one set with a ligature in the same face, from
        // which on the page carries the characters of every glyph of that face.
        QTest::newRow("glyphs that tell their text and glyphs that do not")
            << headers
            << QList<QStringList>{{QStringLiteral("Ravi Kumar"), QStringLiteral("Asha Rao"),
                                   QStringLiteral("₹1,000.00")},
                                  {QStringLiteral("Lake View"), QStringLiteral("office fittings"),
                                   QStringLiteral("₹2.00")},
                                  {QStringLiteral("आशा"), QStringLiteral("Tenant 3"), QStringLiteral("₹3.00")}}
            << qreal(600) << qreal(400);
        QTest::newRow("wrapping, line breaks and empty cells")
            << headers
            << QList<QStringList>{{QStringLiteral("A long note that has to wrap more than once inside its cell"),
                                   QStringLiteral("one\ntwo\nthree"), QString()},
                                  {QStringLiteral("Lake"), QString(), QStringLiteral("x\r\ny\rz")}}
            << qreal(200) << qreal(400);
        QString note;
        for (int i = 1; i <= 400; ++i)
            note += QStringLiteral("w%1 ").arg(i);
        QTest::newRow("a row taller than a page")
            << headers
            << QList<QStringList>{{QStringLiteral("before"), note, QStringLiteral("₹1.00")},
                                  {QStringLiteral("after"), QStringLiteral("x"), QStringLiteral("₹2.00")}}
            << qreal(300) << qreal(300);
    }
    void pagesAsWhenEachCellIsPaintedAlone()
    {
        QFETCH(QStringList, headers);
        QFETCH(QList<QStringList>, rows);
        QFETCH(qreal, width);
        QFETCH(qreal, pageHeight);
        const PdfInspection::Document plain = PdfInspection::read(
            tableDocument(headers, rows, width, pageHeight,
                          [&](const PdfFonts& fonts) { return plainPainter(headers, rows, fonts); }),
            kDpi);
        const PdfInspection::Document gathered = PdfInspection::read(
            tableDocument(headers, rows, width, pageHeight, [](const PdfFonts&) { return tablePainter(); }), kDpi);
        QCOMPARE(gathered.pages.size(), plain.pages.size());
        QCOMPARE(gathered.fontNames.size(), plain.fontNames.size());
        for (int p = 0; p < int(plain.pages.size()); ++p) {
            const PdfInspection::PageContent& expected = plain.pages[p];
            const PdfInspection::PageContent& actual = gathered.pages[p];
            QCOMPARE(actual.words.size(), expected.words.size());
            for (int w = 0; w < int(expected.words.size()); ++w) {
                QCOMPARE(actual.words[w].text, expected.words[w].text);
                QCOMPARE(actual.words[w].characters.size(), expected.words[w].characters.size());
                for (int c = 0; c < int(expected.words[w].characters.size()); ++c) {
                    const QRectF a = actual.words[w].characters[c];
                    const QRectF e = expected.words[w].characters[c];
                    QVERIFY2(qAbs(a.x() - e.x()) < 0.01 && qAbs(a.y() - e.y()) < 0.01 &&
                                 qAbs(a.width() - e.width()) < 0.01,
                             qPrintable(expected.words[w].text));
                }
            }
            verifySameOutsideText(expected, actual, p);
        }
    }
};

QTEST_MAIN(TestPdfTablePainting)
#include "test_pdf_table_painting.moc"
