#include "features/reports/generation/pdf_report_generator.h"

#include "features/reports/generation/pdf_glyph_runs.h"
#include "features/reports/generation/pdf_table_layout.h"
#include "features/reports/generation/pdf_text_block.h"
#include "features/reports/generation/report_document.h"
#include "platform/documents/pdf_fonts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <optional>
#include <stdexcept>

namespace {

constexpr qreal kMargin = 28;
// Space between the heading block and the table, and between the table and the footer.
constexpr qreal kBodyGap = 8;
// Rows turned into texts and measured in one step.
constexpr qsizetype kRowsPerStep = 500;

struct PdfCellText {
    QString operator()(std::monostate) const { return QStringLiteral("—"); }
    QString operator()(const QString& text) const { return text; }
    QString operator()(qint64 number) const { return QString::number(number); }
    QString operator()(double number) const { return ReportDocument::formatDecimal(number); }
    QString operator()(const QDate& date) const { return ReportDocument::formatIsoDate(date); }
    QString operator()(const MoneyCell& money) const
    {
        return ReportDocument::formatRupeeSymbol(money.amountMinorUnits);
    }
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

    // Draws the rule and adds the texts to `glyphs`.
    void paint(QPainter& painter, PdfGlyphRuns& glyphs) const
    {
        m_brand.place(glyphs, QPointF(0, (m_firstLine - m_brand.height()) / 2));
        m_date.place(glyphs, QPointF(0, (m_firstLine - m_date.height()) / 2));
        qreal y = m_firstLine + 4;
        m_title.place(glyphs, QPointF(0, y));
        y += m_title.height() + 2;
        m_subtitle.place(glyphs, QPointF(0, y));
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

QStringList keptHeaders(const ReportDataset& dataset, const QList<qsizetype>& kept)
{
    QStringList headers;
    for (qsizetype index : kept)
        headers.append(dataset.columns()[index]);
    return headers;
}

} // namespace

struct PdfReportWriter::State {
    explicit State(ReportDataset data)
        : dataset(std::move(data))
        , fonts(PdfFonts::load())
        , kept(pdfKeptColumnIndices(*dataset))
        , buffer(&bytes)
        , writer(&buffer)
    {
    }

    // Released once its rows are texts.
    std::optional<ReportDataset> dataset;
    PdfFonts fonts;
    QList<qsizetype> kept;
    qsizetype rowCount = 0;
    QList<QStringList> rows;
    QByteArray bytes;
    QBuffer buffer;
    QPdfWriter writer;
    QSizeF content;
    std::optional<PageHeading> heading;
    QFont footerFont;
    qreal tableTop = 0;
    qreal tableRoom = 0;
    std::optional<PdfTableLayout> table;
    // The heading's and the footer's texts of a page, drawn together.
    PdfGlyphRuns pageTexts;
    QPainter painter;
    bool laidOut = false;
    int pagesWritten = 0;
    bool done = false;
};

PdfReportWriter::PdfReportWriter(ReportDataset dataset, QString documentTitle)
    : d(std::make_unique<State>(std::move(dataset)))
{
    const ReportDataset& data = *d->dataset;
    d->rowCount = data.rows().size();
    d->rows.reserve(d->rowCount);
    d->buffer.open(QIODevice::WriteOnly);
    d->writer.setResolution(72); // one device unit per point
    d->writer.setCreator(QStringLiteral("Ulmora"));
    d->writer.setTitle(documentTitle.isEmpty() ? data.title() : documentTitle);
    if (!d->writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                             QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point)))
        throw std::runtime_error("The PDF page format could not be set.");
    d->content = d->writer.pageLayout().paintRect(QPageLayout::Point).size();
    d->heading.emplace(data, d->fonts, d->content.width(), &d->writer);
    d->footerFont = d->fonts.regular(8);
    const qreal footerHeight = QFontMetricsF(d->footerFont, &d->writer).height();
    d->tableTop = d->heading->height() + kBodyGap;
    d->tableRoom = d->content.height() - d->tableTop - kBodyGap - footerHeight;
    d->table.emplace(d->fonts, keptHeaders(data, d->kept), d->rows,
                     PdfTableLayout::Style{d->fonts.bold(9), d->fonts.regular(8)}, &d->writer);
}

PdfReportWriter::~PdfReportWriter() = default;

bool PdfReportWriter::finished() const
{
    return d->done;
}

ReportExportProgress PdfReportWriter::progress() const
{
    if (!d->laidOut)
        return {ReportExportProgress::Stage::rows, d->rows.size(), d->rowCount};
    return {ReportExportProgress::Stage::pages, d->pagesWritten, d->table->pages().size()};
}

void PdfReportWriter::write(std::chrono::milliseconds budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    do
        step();
    while (!d->done && std::chrono::steady_clock::now() < deadline);
}

void PdfReportWriter::step()
{
    if (d->done)
        return;
    if (d->rows.size() < d->rowCount) {
        const qsizetype first = d->rows.size();
        const qsizetype end = std::min(d->rowCount, first + kRowsPerStep);
        for (qsizetype r = first; r < end; ++r) {
            const ReportRow& row = d->dataset->rows()[r];
            QStringList texts;
            texts.reserve(d->kept.size());
            for (qsizetype index : d->kept)
                texts.append(std::visit(PdfCellText{}, row[index]));
            d->rows.append(std::move(texts));
        }
        d->table->measureRows(first, end);
        return;
    }
    if (!d->laidOut) {
        d->dataset.reset();
        d->table->layOut(d->content.width(), d->tableRoom);
        if (!d->painter.begin(&d->writer))
            throw std::runtime_error("The PDF writer could not start.");
        d->painter.setPen(Qt::black);
        d->laidOut = true;
        // The first page follows in the same step, so that no page count is ever shown at page 0.
    }
    const int pageCount = int(d->table->pages().size());
    if (d->pagesWritten < pageCount) {
        const int page = d->pagesWritten;
        if (page > 0 && !d->writer.newPage())
            throw std::runtime_error("The PDF writer could not add a page.");
        d->heading->paint(d->painter, d->pageTexts);
        d->table->paintPage(d->painter, page, d->tableTop);
        const PdfTextBlock footer(d->fonts, QStringLiteral("Page %1 of %2").arg(page + 1).arg(pageCount), d->footerFont,
                                  d->content.width(), &d->writer, Qt::AlignRight);
        footer.place(d->pageTexts, QPointF(0, d->content.height() - footer.height()));
        d->pageTexts.draw(d->painter);
        ++d->pagesWritten;
        return;
    }
    if (!d->painter.end())
        throw std::runtime_error("The PDF document could not be finished.");
    if (d->bytes.isEmpty())
        throw std::runtime_error("The PDF writer produced no bytes.");
    d->done = true;
}

QByteArray PdfReportWriter::takeBytes()
{
    if (!d->done)
        throw std::logic_error("The PDF document is not finished.");
    return std::exchange(d->bytes, QByteArray());
}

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
    PdfReportWriter writer(std::move(dataset), std::move(documentTitle));
    while (!writer.finished())
        writer.write(std::chrono::seconds(1));
    co_return writer.takeBytes();
}
