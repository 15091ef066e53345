/*
 * Turns a report dataset into PDF bytes through a resumable writer whose step() picks the next
 * piece of work from how far its state has come. Rows are first turned into texts and measured in
 * batches, then the table is laid out, then pages are written one per step, and a last step closes
 * the document. The table reads the same row list that the steps fill, so a batch must be appended
 * before it is measured. Heading and footer share one glyph store, which is drawn and so emptied
 * after each use.
 */
#include "features/reports/generation/pdf_report_generator.h"

#include "core/utils/money_format.h"
#include "features/reports/generation/pdf_glyph_runs.h"
#include "features/reports/generation/pdf_table_layout.h"
#include "features/reports/generation/pdf_text_block.h"
#include "features/reports/generation/report_document.h"
#include "platform/documents/pdf_canvas.h"
#include "platform/documents/pdf_fonts.h"

#include <QHash>

#include <optional>
#include <stdexcept>

namespace {

// A4 turned to landscape, in points.
const QSizeF kPageSize(841.8898, 595.2756);
constexpr qreal kMargin = 28;
// Space between the heading block and the table, and between the table and the footer.
constexpr qreal kBodyGap = 8;
// Rows turned into texts and measured in one step.
constexpr qsizetype kRowsPerStep = 500;
const PdfFont kFooterFont = PdfFont::regular(8);

// Amounts written already, for the same amounts further down a long report; beyond this many the
// store starts afresh.
constexpr qsizetype kKeptAmountTexts = 20000;

// Visitor for one report cell, with an overload for each kind of value handled here. It holds only
// a reference to the amount store, so a fresh visitor per cell still finds the texts of earlier
// cells.
struct PdfCellText {
    QHash<qint64, QString>& amounts;

    QString operator()(std::monostate) const { return QStringLiteral("—"); }
    QString operator()(const QString& text) const { return text; }
    QString operator()(qint64 number) const { return QString::number(number); }
    QString operator()(double number) const { return ReportDocument::formatDecimal(number); }
    QString operator()(const QDate& date) const { return ReportDocument::formatIsoDate(date); }
    QString operator()(const MoneyCell& money) const
    {
        const auto known = amounts.constFind(money.amountMinorUnits);
        if (known != amounts.constEnd())
            return *known;
        // Clearing comes before the insert, so the new amount survives it. Texts handed out
        // earlier are QString values of their own and are not affected.
        if (amounts.size() >= kKeptAmountTexts)
            amounts.clear();
        return *amounts.insert(money.amountMinorUnits, formatRupeesWithPaise(money.amountMinorUnits));
    }
};

// The heading block repeated at the top of every page.
class PageHeading {
public:
    PageHeading(const ReportDataset& dataset, const PdfFonts& fonts, qreal width)
        : m_width(width)
        , m_brand(fonts, QStringLiteral("Ulmora"), PdfFont::bold(14), width)
        , m_date(fonts, QStringLiteral("Generated ") + ReportDocument::formatIsoDate(dataset.generatedAt()),
                 PdfFont::regular(9), width, Qt::AlignRight)
        , m_title(fonts, dataset.title(), PdfFont::bold(18), width)
        , m_subtitle(fonts, dataset.subtitle(), PdfFont::regular(9), width)
    {
        // The brand and the date share the first line, so the taller of the two sets its height.
        m_firstLine = std::max(m_brand.height(), m_date.height());
    }

    // The gaps 4, 2 and 10 must match those in paint(), as the table's top is derived from this
    // height. With a first line of 16, a title of 20 and a subtitle of 12 it gives 16 + 4 + 20 + 2
    // + 12 + 10 + 0.5 = 64.5.
    qreal height() const { return m_firstLine + 4 + m_title.height() + 2 + m_subtitle.height() + 10 + kRule; }

    // Draws the rule, and the texts through `glyphs`.
    void paint(PdfCanvas& canvas, PdfGlyphRuns& glyphs) const
    {
        // Half the spare height goes above each text, which centres the shorter one on the line:
        // 10 high in a line of 16 starts at 3.
        m_brand.place(glyphs, QPointF(0, (m_firstLine - m_brand.height()) / 2));
        m_date.place(glyphs, QPointF(0, (m_firstLine - m_date.height()) / 2));
        qreal y = m_firstLine + 4;
        m_title.place(glyphs, QPointF(0, y));
        y += m_title.height() + 2;
        m_subtitle.place(glyphs, QPointF(0, y));
        y += m_subtitle.height() + 10;
        canvas.fillRect(QRectF(0, y, m_width, kRule), Qt::black);
        glyphs.draw(canvas);
    }

private:
    static constexpr qreal kRule = 0.5;

    qreal m_width;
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
    // Members are initialised in the order they are declared, so `dataset` has to stay ahead of
    // `kept`, which is worked out from it.
    explicit State(ReportDataset data)
        : dataset(std::move(data))
        , fonts(PdfFonts::load())
        , kept(pdfKeptColumnIndices(*dataset))
        , canvas(kPageSize, kMargin)
    {
    }

    // Released once its rows are texts.
    std::optional<ReportDataset> dataset;
    PdfFonts fonts;
    QList<qsizetype> kept;
    qsizetype rowCount = 0;
    // The table keeps a reference to this list and to `fonts`, so both are declared before it and
    // outlive it.
    QList<QStringList> rows;
    QHash<qint64, QString> amountTexts;
    PdfCanvas canvas;
    QByteArray bytes;
    QSizeF content;
    std::optional<PageHeading> heading;
    qreal tableTop = 0;
    qreal tableRoom = 0;
    std::optional<PdfTableLayout> table;
    // The heading, drawn once for every page, and the texts of the footer.
    PdfCanvas::Part headingPart;
    PdfGlyphRuns pageTexts;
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
    d->canvas.setCreator(QStringLiteral("Ulmora"));
    d->canvas.setTitle(documentTitle.isEmpty() ? data.title() : documentTitle);
    d->content = d->canvas.contentSize();
    d->heading.emplace(data, d->fonts, d->content.width());
    // The page count is not known yet, so a sample text in the footer's font gives the height to
    // set aside.
    const qreal footerHeight = PdfTextBlock(d->fonts, QStringLiteral("Page"), kFooterFont, d->content.width()).height();
    d->tableTop = d->heading->height() + kBodyGap;
    // For a content height of 539, a heading of 65 and a footer of 10, the table starts at 73 and
    // gets 539 - 73 - 8 - 10 = 448.
    d->tableRoom = d->content.height() - d->tableTop - kBodyGap - footerHeight;
    d->table.emplace(d->fonts, keptHeaders(data, d->kept), d->rows,
                     PdfTableLayout::Style{PdfFont::bold(9), PdfFont::regular(8)});
}

PdfReportWriter::~PdfReportWriter() = default;

bool PdfReportWriter::finished() const
{
    return d->done;
}

ReportExportProgress PdfReportWriter::progress() const
{
    // The table has no pages before layout, so until then progress counts rows.
    if (!d->laidOut)
        return {ReportExportProgress::Stage::rows, d->rows.size(), d->rowCount};
    return {ReportExportProgress::Stage::pages, d->pagesWritten, d->table->pages().size()};
}

void PdfReportWriter::write(std::chrono::milliseconds budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    // The clock is read only between steps, so a zero budget still does one step and a long step
    // can overrun the deadline.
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
        // With 1200 rows the batches are [0, 500), [500, 1000) and [1000, 1200).
        const qsizetype end = std::min(d->rowCount, first + kRowsPerStep);
        for (qsizetype r = first; r < end; ++r) {
            const ReportRow& row = d->dataset->rows()[r];
            QStringList texts;
            texts.reserve(d->kept.size());
            // Follows the same index list as the headers, so text n of a row belongs under header
            // n.
            for (qsizetype index : d->kept)
                texts.append(std::visit(PdfCellText{d->amountTexts}, row[index]));
            d->rows.append(std::move(texts));
        }
        d->table->measureRows(first, end);
        return;
    }
    if (!d->laidOut) {
        // Nothing after this point reads the dataset: the heading is already built, and the table
        // works from the row texts. A report without rows comes here on its first step and still
        // gets one page.
        d->dataset.reset();
        d->amountTexts = QHash<qint64, QString>();
        d->table->layOut(d->content.width(), d->tableRoom);
        d->laidOut = true;
        // The first page follows in the same step, so that no page count is ever shown at page 0.
    }
    const int pageCount = int(d->table->pages().size());
    if (d->pagesWritten < pageCount) {
        const int page = d->pagesWritten;
        if (page > 0)
            d->canvas.newPage();
        d->table->paintPage(d->canvas, page, d->tableTop);
        // The same on every page: the file holds it once. Drawn after the table, which it does not
        // touch, so that a reader meets the texts of a page in the order they always had.
        if (d->headingPart.isNull())
            d->headingPart = d->canvas.drawPart([&] { d->heading->paint(d->canvas, d->pageTexts); });
        d->canvas.showPart(d->headingPart);
        const PdfTextBlock footer(d->fonts, QStringLiteral("Page %1 of %2").arg(page + 1).arg(pageCount), kFooterFont,
                                  d->content.width(), Qt::AlignRight);
        // Measured up from the bottom of the content area, so the footer's lower edge meets it.
        footer.place(d->pageTexts, QPointF(0, d->content.height() - footer.height()));
        d->pageTexts.draw(d->canvas);
        ++d->pagesWritten;
        return;
    }
    // Reached only by a step that finds every page written, so progress can show all pages while
    // finished() is still false.
    d->bytes = d->canvas.finish();
    d->done = true;
}

QByteArray PdfReportWriter::takeBytes()
{
    if (!d->done)
        throw std::logic_error("The PDF document is not finished.");
    // Leaves an empty array behind, so a second call returns no bytes.
    return std::exchange(d->bytes, QByteArray());
}

QList<qsizetype> pdfKeptColumnIndices(const ReportDataset& dataset)
{
    QList<qsizetype> kept;
    for (qsizetype i = 0; i < dataset.columns().size(); ++i) {
        // Columns are matched by header text, so two columns with the same header are hidden or
        // kept together.
        if (!dataset.pdfHiddenColumns().contains(dataset.columns()[i]))
            kept.append(i);
    }
    return kept;
}

QCoro::Task<QByteArray> generatePdfReport(ReportDataset dataset, QString documentTitle)
{
    PdfReportWriter writer(std::move(dataset), std::move(documentTitle));
    // There is no co_await in this loop, so the coroutine writes the whole document without
    // suspending; the one-second budget only sets how often finished() is checked.
    while (!writer.finished())
        writer.write(std::chrono::seconds(1));
    co_return writer.takeBytes();
}
