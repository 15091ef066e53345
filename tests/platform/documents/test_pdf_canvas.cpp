// Parts of PDF pages: drawn once, shown on many pages, held once by the file.

#include "platform/documents/pdf_canvas.h"

#include "support/pdf_inspection.h"

#include <QTest>

#include <stdexcept>

namespace {

constexpr int kDpi = 72; // a pixel a point
constexpr qreal kMargin = 20;
const QSizeF kPage(300, 200);
const QColor kFill(0x20, 0x60, 0xA0);
const QColor kLine(0xC0, 0x30, 0x30);
const QColor kOwn(0x30, 0xA0, 0x40);

// The colour of the page at (x, y) of its content, in points.
QColor colourAt(const PdfInspection::PageContent& page, qreal x, qreal y)
{
    return page.image.pixelColor(int((kMargin + x) * kDpi / 72.0), int((kMargin + y) * kDpi / 72.0));
}

bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

} // namespace

class TestPdfCanvas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A part shows on every page that shows it, where it was drawn, beside what each page draws of its
    // own; the file holds its drawing once.
    void aPartShownOnManyPagesIsHeldOnce()
    {
        PdfCanvas canvas(kPage, kMargin);
        canvas.fillRect(QRectF(0, 100, 40, 40), kOwn); // before the part: on the first page
        const PdfCanvas::Part part = canvas.drawPart([&] {
            canvas.fillRect(QRectF(10, 10, 100, 30), kFill);
            canvas.strokeLines({QLineF(0, 60, 200, 60)}, kLine, 4);
        });
        QVERIFY(!part.isNull());
        constexpr int kPages = 4;
        for (int page = 0; page < kPages; ++page) {
            if (page > 0)
                canvas.newPage();
            if (page != 2)
                canvas.showPart(part);
            canvas.fillRect(QRectF(150 + 10 * page, 100, 8, 8), kOwn);
        }
        const QByteArray bytes = canvas.finish();
        QCOMPARE(bytes.count("/Subtype /Form"), 1);

        const PdfInspection::Document pdf = PdfInspection::read(bytes, kDpi);
        QCOMPARE(pdf.pages.size(), kPages);
        for (int page = 0; page < kPages; ++page) {
            const PdfInspection::PageContent& content = pdf.pages[page];
            const bool shown = page != 2;
            QCOMPARE(near(colourAt(content, 60, 25), kFill), shown);
            QCOMPARE(near(colourAt(content, 150, 60), kLine), shown);
            QVERIFY(near(colourAt(content, 60, 50), Qt::white));
            QCOMPARE(near(colourAt(content, 20, 120), kOwn), page == 0);
            QVERIFY(near(colourAt(content, 154 + 10 * page, 104), kOwn));
        }
    }

    // A part is drawn within a page: the page cannot end, nor another part begin, while it is drawn;
    // a drawing that fails leaves the page as it was, drawn on as before.
    void aPartIsDrawnWithinItsPage_data()
    {
        QTest::addColumn<int>("misstep");
        QTest::newRow("a part within a part") << 0;
        QTest::newRow("a new page") << 1;
        QTest::newRow("the end of the document") << 2;
        QTest::newRow("a failure of the drawing") << 3;
    }
    void aPartIsDrawnWithinItsPage()
    {
        QFETCH(int, misstep);
        PdfCanvas canvas(kPage, kMargin);
        const auto draw = [&] {
            canvas.fillRect(QRectF(100, 100, 10, 10), kLine);
            switch (misstep) {
            case 0:
                canvas.drawPart([] {});
                break;
            case 1:
                canvas.newPage();
                break;
            case 2:
                canvas.finish();
                break;
            default:
                throw std::runtime_error("no room");
            }
        };
        if (misstep < 3)
            QVERIFY_THROWS_EXCEPTION(std::logic_error, canvas.drawPart(draw));
        else
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, canvas.drawPart(draw));
        canvas.fillRect(QRectF(0, 0, 10, 10), kOwn);
        canvas.showPart(canvas.drawPart([&] { canvas.fillRect(QRectF(20, 0, 10, 10), kFill); }));
        canvas.showPart(PdfCanvas::Part()); // shows nothing
        const PdfInspection::Document pdf = PdfInspection::read(canvas.finish(), kDpi);
        QCOMPARE(pdf.pages.size(), 1);
        QVERIFY(near(colourAt(pdf.pages[0], 5, 5), kOwn));
        QVERIFY(near(colourAt(pdf.pages[0], 25, 5), kFill));
        QVERIFY(near(colourAt(pdf.pages[0], 105, 105), Qt::white)); // the failed part's, shown nowhere
    }
};

QTEST_MAIN(TestPdfCanvas)
#include "test_pdf_canvas.moc"
