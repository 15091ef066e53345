#include "features/reports/generation/pdf_report_generator.h"

#include "platform/documents/pdf_fonts.h"
#include "features/reports/generation/pdf_table_layout.h"
#include "features/reports/generation/pdf_text_block.h"
#include "features/reports/generation/report_document.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace {

constexpr qreal kMargin = 28;
// Space between the heading block and the table, and between the table and the footer.
constexpr qreal kBodyGap = 8;

struct PdfCellText {
    QString operator()(std::monostate) const { return QStringLiteral("—"); }
    QString operator()(const QString& text) const { return text; }
    QString operator()(qint64 number) const { return QString::number(number); }
    QString operator()(double number) const { return ReportDocument::formatDecimal(number); }
    QString operator()(const QDate& date) const { return ReportDocument::formatIsoDate(date); }
    QString operator()(const MoneyCell& money) const { return ReportDocument::formatRupeeSymbol(money.amountMinorUnits); }
};

// The heading block repeated at the top of every page.
class PageHeading {
public:
    PageHeading(const ReportDataset& dataset, const PdfFonts& fonts, qreal width, const QPaintDevice* device)
        : m_width(width)
        , m_brandFont(fonts.bold(14))
        , m_dateFont(fonts.regular(9))
        , m_dateText(QStringLiteral("Generated ") + ReportDocument::formatIsoDate(dataset.generatedAt()))
        , m_brand(fonts, QStringLiteral("Ulmora"), m_brandFont, width, device)
        , m_date(fonts, m_dateText, m_dateFont, width, device, Qt::AlignRight)
        , m_title(fonts, dataset.title(), fonts.bold(18), width, device)
        , m_subtitle(fonts, dataset.subtitle(), fonts.regular(9), width, device)
    {
        m_firstLine = std::max(m_brand.height(), m_date.height());
    }

    qreal height() const { return m_firstLine + 4 + m_title.height() + 2 + m_subtitle.height() + 10 + kRule; }

    void paint(QPainter& painter) const
    {
        m_brand.draw(painter, QPointF(0, (m_firstLine - m_brand.height()) / 2));
        m_date.draw(painter, QPointF(0, (m_firstLine - m_date.height()) / 2));
        qreal y = m_firstLine + 4;
        m_title.draw(painter, QPointF(0, y));
        y += m_title.height() + 2;
        m_subtitle.draw(painter, QPointF(0, y));
        y += m_subtitle.height() + 10;
        painter.fillRect(QRectF(0, y, m_width, kRule), Qt::black);
    }

private:
    static constexpr qreal kRule = 0.5;
    qreal m_width;
    QFont m_brandFont;
    QFont m_dateFont;
    QString m_dateText;
    PdfTextBlock m_brand;
    PdfTextBlock m_date;
    PdfTextBlock m_title;
    PdfTextBlock m_subtitle;
    qreal m_firstLine = 0;
};

QByteArray renderPdf(const ReportDataset& dataset, const QString& documentTitle)
{
    const PdfFonts fonts = PdfFonts::load();

    const QList<qsizetype> kept = pdfKeptColumnIndices(dataset);
    QStringList headers;
    for (qsizetype index : kept)
        headers.append(dataset.columns()[index]);
    QList<QStringList> rows;
    rows.reserve(dataset.rows().size());
    for (const ReportRow& row : dataset.rows()) {
        QStringList texts;
        texts.reserve(kept.size());
        for (qsizetype index : kept)
            texts.append(std::visit(PdfCellText{}, row[index]));
        rows.append(std::move(texts));
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72); // one device unit per point
    writer.setCreator(QStringLiteral("Ulmora"));
    writer.setTitle(documentTitle.isEmpty() ? dataset.title() : documentTitle);
    if (!writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                          QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point)))
        throw std::runtime_error("The PDF page format could not be set.");
    const QSizeF content = writer.pageLayout().paintRect(QPageLayout::Point).size();

    const PageHeading heading(dataset, fonts, content.width(), &writer);
    const QFont footerFont = fonts.regular(8);
    const qreal footerHeight = QFontMetricsF(footerFont, &writer).height();
    const qreal tableTop = heading.height() + kBodyGap;
    const qreal tableRoom = content.height() - tableTop - kBodyGap - footerHeight;
    const PdfTableLayout table(fonts, headers, rows, {fonts.bold(9), fonts.regular(8)}, content.width(), tableRoom,
                               &writer);

    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("The PDF writer could not start.");
    painter.setPen(Qt::black);
    const int pageCount = int(table.pages().size());
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0 && !writer.newPage())
            throw std::runtime_error("The PDF writer could not add a page.");
        heading.paint(painter);
        table.paintPage(painter, page, tableTop);
        const PdfTextBlock footer(fonts, QStringLiteral("Page %1 of %2").arg(page + 1).arg(pageCount), footerFont,
                                  content.width(), &writer, Qt::AlignRight);
        footer.draw(painter, QPointF(0, content.height() - footer.height()));
    }
    if (!painter.end())
        throw std::runtime_error("The PDF document could not be finished.");
    if (bytes.isEmpty())
        throw std::runtime_error("The PDF writer produced no bytes.");
    return bytes;
}

} // namespace

QList<qsizetype> pdfKeptColumnIndices(const ReportDataset& dataset)
{
    QList<qsizetype> kept;
    for (qsizetype i = 0; i < dataset.columns().size(); ++i) {
        if (!dataset.pdfHiddenColumns().contains(dataset.columns()[i]))
            kept.append(i);
    }
    return kept;
}

QCoro::Task<QByteArray> generatePdfReport(ReportDataset dataset, QString documentTitle)
{
    co_return renderPdf(dataset, documentTitle);
}
