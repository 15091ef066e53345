#include "features/reports/generation/pdf_table_layout.h"
#include "platform/documents/pdf_fonts.h"

#include <QTest>

#include <numeric>

Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

constexpr qreal kPadding = 5;

const PdfTableLayout::Style kStyle{PdfFont::bold(9), PdfFont::regular(8), kPadding};

} // namespace

class TestPdfTableLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The table works a row's height out from its texts' widths where it can; it must come out as high
    // as the texts are when they are set in their cells.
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
        QTest::newRow("line ends at the ends")
            << QList<QStringList>{{QStringLiteral("\tPaid"), QStringLiteral("Paid\r"), QStringLiteral("\r\nPaid\n")}}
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
        const PdfFonts fonts = PdfFonts::load();
        const QStringList headers{QStringLiteral("Tenant"), QStringLiteral("Unit"), QStringLiteral("Amount")};
        if (width == 0) {
            for (int c = 0; c < 3; ++c) {
                qreal widest = PdfTextBlock::naturalWidth(fonts, headers[c], kStyle.headerFont);
                for (const QStringList& row : rows)
                    widest = std::max(widest, PdfTextBlock::naturalWidth(fonts, row[c], kStyle.bodyFont));
                width += widest + 2 * kPadding;
            }
        }

        PdfTableLayout table(fonts, headers, rows, kStyle);
        table.measureRows(0, rows.size());
        table.layOut(width, 100000);
        QCOMPARE(table.pages().size(), 1);
        const QList<PdfTableLayout::Slice>& slices = table.pages()[0];
        QCOMPARE(slices.size(), rows.size());
        for (const PdfTableLayout::Slice& slice : slices) {
            QVERIFY(slice.wholeRow());
            qreal tallest = 0;
            for (int c = 0; c < 3; ++c) {
                const PdfTextBlock set(fonts, rows[slice.row][c], kStyle.bodyFont,
                                       table.columnWidths()[c] - 2 * kPadding);
                tallest = std::max(tallest, set.height());
            }
            QCOMPARE(slice.height, tallest + 2 * kPadding);
        }
    }

    // Tabs and control characters are drawn as spaces, line ends as the line breaks they are, and line
    // ends at the start or the end of a text add no empty line, so a cell stays centred on its text.
    void tabsAndLineEnds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("a tab first") << QStringLiteral("\tPaid") << QStringList{QStringLiteral(" Paid")};
        QTest::newRow("a tab inside") << QStringLiteral("tab\there") << QStringList{QStringLiteral("tab here")};
        QTest::newRow("a carriage return last") << QStringLiteral("Paid\r") << QStringList{QStringLiteral("Paid")};
        QTest::newRow("line ends around") << QStringLiteral("\r\n\nPaid\r\n") << QStringList{QStringLiteral("Paid")};
        QTest::newRow("CR LF inside") << QStringLiteral("Flat 2\r\nLake View")
                                      << QStringList{QStringLiteral("Flat 2"), QStringLiteral("Lake View")};
        QTest::newRow("CR, LF and a line separator")
            << QStringLiteral("a\rb\nc\u2028d")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
        QTest::newRow("an empty line kept inside")
            << QStringLiteral("a\n\nb") << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
        QTest::newRow("other control characters") << QStringLiteral("a\x01"
                                                                    "b\x7f")
                                                  << QStringList{QStringLiteral("a b ")};
    }
    void tabsAndLineEnds()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        const PdfFonts fonts = PdfFonts::load();
        const PdfTextBlock block(fonts, text, kStyle.bodyFont, 1000);
        QStringList drawn;
        for (int i = 0; i < block.lineCount(); ++i)
            drawn.append(block.lineText(i));
        QCOMPARE(drawn, lines);
        const PdfTextBlock oneLine(fonts, QStringLiteral("Paid"), kStyle.bodyFont, 1000);
        QCOMPARE(block.height(), oneLine.height() * lines.size());
    }

    // No column is narrower than its widest word or amount (and its padding) while another column has
    // room to give up; an amount never wraps, nor does a word of a header.
    void columnsKeepTheirWidestWords_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<qreal>("width");
        const QString note = QStringLiteral(
            "Paid by cheque at the office after the second reminder; the tenant asked for a receipt by post "
            "and for the late fee of last month to be looked at again before the next rent falls due.");
        QTest::newRow("tenants report beside a long note")
            << QStringList{QStringLiteral("Tenant"),
                           QStringLiteral("Phone"),
                           QStringLiteral("Current Property"),
                           QStringLiteral("Current Unit"),
                           QStringLiteral("Current Agreed Rent"),
                           QStringLiteral("Note")}
            << QList<QStringList>{{QStringLiteral("Asha Verma"), QStringLiteral("+91 98765 43210"),
                                   QStringLiteral("Lake View"), QStringLiteral("A-101"),
                                   QStringLiteral("₹9,99,99,99,999.99"), note}}
            << qreal(420);
        QTest::newRow("statement with a long description")
            << QStringList{QStringLiteral("Category"), QStringLiteral("Description"), QStringLiteral("Amount")}
            << QList<QStringList>{{QStringLiteral("Other"), note, QStringLiteral("-₹9,99,99,99,999.99")},
                                  {QStringLiteral("Rent"), QStringLiteral("Final rent"), QStringLiteral("₹12,500.00")}}
            << qreal(300);
        QTest::newRow("amounts beside a wide text in an Indian script")
            << QStringList{QStringLiteral("Tenant"), QStringLiteral("Amount"), QStringLiteral("Transaction Amount")}
            << QList<QStringList>{{QStringLiteral("சுப்ரமணியம் ") + note, QStringLiteral("₹9,99,99,99,999.99"),
                                   QStringLiteral("-₹9,99,99,99,999.99")}}
            << qreal(330);
    }
    void columnsKeepTheirWidestWords()
    {
        QFETCH(QStringList, headers);
        QFETCH(QList<QStringList>, rows);
        QFETCH(qreal, width);
        const PdfFonts fonts = PdfFonts::load();
        PdfTableLayout table(fonts, headers, rows, kStyle);
        table.measureRows(0, rows.size());
        table.layOut(width, 100000);
        const QList<qreal>& widths = table.columnWidths();
        QCOMPARE(std::accumulate(widths.begin(), widths.end(), qreal(0)), width);
        for (qsizetype c = 0; c < headers.size(); ++c) {
            const qreal room = widths[c] - 2 * kPadding;
            const PdfTextBlock header(fonts, headers[c], kStyle.headerFont, room);
            QVERIFY2(room + 1e-9 >= PdfTextBlock::measure(fonts, headers[c], kStyle.headerFont).widestWord,
                     qPrintable(headers[c]));
            // A wrapped header breaks between its words only.
            QStringList lines;
            for (int line = 0; line < header.lineCount(); ++line)
                lines.append(header.lineText(line).trimmed());
            QCOMPARE(lines.join(QLatin1Char(' ')), headers[c]);
            for (const QStringList& row : rows) {
                QVERIFY(room + 1e-9 >= PdfTextBlock::measure(fonts, row[c], kStyle.bodyFont).widestWord);
                if (row[c].contains(QStringLiteral("₹")))
                    QCOMPARE(PdfTextBlock(fonts, row[c], kStyle.bodyFont, room).lineCount(), 1);
            }
        }
    }

    void columnWidths_data()
    {
        QTest::addColumn<QList<qreal>>("natural");
        QTest::addColumn<QList<qreal>>("minimum");
        QTest::addColumn<qreal>("total");
        QTest::addColumn<QList<qreal>>("widths");
        QTest::newRow("in proportion to the natural widths")
            << QList<qreal>{100, 300} << QList<qreal>{10, 10} << qreal(200) << QList<qreal>{50, 150};
        QTest::newRow("a column below its widest word takes it, the others share the rest")
            << QList<qreal>{20, 80, 900} << QList<qreal>{20, 80, 50} << qreal(500) << QList<qreal>{20, 80, 400};
        QTest::newRow("widest words too wide together: the widest are cut alike, the rest kept")
            << QList<qreal>{30, 400, 300} << QList<qreal>{30, 400, 300} << qreal(330) << QList<qreal>{30, 150, 150};
        QTest::newRow("every column cut alike when all are too wide")
            << QList<qreal>{300, 400} << QList<qreal>{300, 400} << qreal(100) << QList<qreal>{50, 50};
    }
    void columnWidths()
    {
        QFETCH(QList<qreal>, natural);
        QFETCH(QList<qreal>, minimum);
        QFETCH(qreal, total);
        QFETCH(QList<qreal>, widths);
        QCOMPARE(PdfTableLayout::distribute(natural, minimum, total), widths);
    }
};

QTEST_MAIN(TestPdfTableLayout)
#include "test_pdf_table_layout.moc"
