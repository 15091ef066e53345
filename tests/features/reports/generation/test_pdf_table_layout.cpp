#include "features/reports/generation/pdf_table_layout.h"
#include "platform/documents/pdf_fonts.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QTest>

Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

constexpr qreal kPadding = 5;

} // namespace

// The table works a row's height out from its texts' widths where it can; it must come out as high
// as the texts are when they are set in their cells.
class TestPdfTableLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowHeightsAreThoseOfTheSetTexts_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<qreal>("width");
        const QString longNote = QStringLiteral("A long note that has to wrap more than once inside its cell");
        QTest::newRow("one line each")
            << QList<QStringList>{{QStringLiteral("Asha Rao"), QStringLiteral("A-101"), QStringLiteral("₹12,000.00")},
                                  {QStringLiteral("Ravi"), QStringLiteral("B-2"), QStringLiteral("-₹5.00")}}
            << qreal(600);
        QTest::newRow("Indian scripts") << QList<QStringList>{{QStringLiteral("आशा राव"), QStringLiteral("கமலா நகர"),
                                                               QStringLiteral("ਗੁਰਪ੍ਰੀਤ ਸਿੰਘ")}}
                                        << qreal(600);
        QTest::newRow("line breaks") << QList<QStringList>{{QStringLiteral("one\ntwo"), QStringLiteral("x\r\ny\rz"),
                                                            QStringLiteral("—")}}
                                     << qreal(600);
        QTest::newRow("empty cells") << QList<QStringList>{{QString(), QStringLiteral("a"), QString()}} << qreal(600);
        QTest::newRow("tabs and spaces") << QList<QStringList>{{QStringLiteral("tab\there"),
                                                                QStringLiteral("trailing   "),
                                                                QStringLiteral("   leading")}}
                                         << qreal(600);
        QTest::newRow("wrapping in a narrow table")
            << QList<QStringList>{{longNote, QStringLiteral("Lake View Residency Block"), QStringLiteral("Paid")},
                                  {QStringLiteral("short"), QStringLiteral("Lake"), QStringLiteral("Paid in full")}}
            << qreal(160);
        QTest::newRow("columns at their widest texts' width")
            << QList<QStringList>{{QStringLiteral("Lake View"), QStringLiteral("A-101"), QStringLiteral("Paid")},
                                  {QStringLiteral("Lake View Residency"), QStringLiteral("A-1010"),
                                   QStringLiteral("Partial")}}
            << qreal(0); // 0: exactly the sum of the natural widths
        QTest::newRow("a row too wide for its columns")
            << QList<QStringList>{{QStringLiteral("abcdefghijklmnopqrstuvwxyz"), QStringLiteral("x"),
                                   QStringLiteral("y")}}
            << qreal(40);
    }
    void rowHeightsAreThoseOfTheSetTexts()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(qreal, width);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter device(&buffer);
        device.setResolution(72);
        const PdfFonts fonts = PdfFonts::load();
        const PdfTableLayout::Style style{fonts.bold(9), fonts.regular(8), kPadding};
        const QStringList headers{QStringLiteral("Tenant"), QStringLiteral("Unit"), QStringLiteral("Amount")};
        if (width == 0) {
            for (int c = 0; c < 3; ++c) {
                qreal widest = PdfTextBlock::naturalWidth(fonts, headers[c], style.headerFont, &device);
                for (const QStringList& row : rows)
                    widest = std::max(widest, PdfTextBlock::naturalWidth(fonts, row[c], style.bodyFont, &device));
                width += widest + 2 * kPadding;
            }
        }

        PdfTableLayout table(fonts, headers, rows, style, &device);
        table.measureRows(0, rows.size());
        table.layOut(width, 100000);
        QCOMPARE(table.pages().size(), 1);
        const QList<PdfTableLayout::Slice>& slices = table.pages()[0];
        QCOMPARE(slices.size(), rows.size());
        for (const PdfTableLayout::Slice& slice : slices) {
            QVERIFY(slice.wholeRow());
            qreal tallest = 0;
            for (int c = 0; c < 3; ++c) {
                const PdfTextBlock set(fonts, rows[slice.row][c], style.bodyFont,
                                       table.columnWidths()[c] - 2 * kPadding, &device);
                tallest = std::max(tallest, set.height());
            }
            QCOMPARE(slice.height, tallest + 2 * kPadding);
        }
    }
};

QTEST_MAIN(TestPdfTableLayout)
#include "test_pdf_table_layout.moc"
