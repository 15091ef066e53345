#include "features/reports/generation/pdf_table_layout.h"

#include "platform/documents/pdf_canvas.h"
#include "platform/documents/pdf_fonts.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace {

const QColor kGridColor(0xBD, 0xBD, 0xBD);
const QColor kHeaderFill(0xEE, 0xEE, 0xEE);
// A one-line text this much narrower than its column is sure to stay on one line when it is set.
constexpr qreal kFitSlack = 0.1;
// Laid-out cell texts kept for reuse while pages are painted; beyond this many the store starts afresh.
constexpr size_t kKeptCellTexts = 20000;
// Distinct texts kept shaped from their measuring to their painting; those after are shaped again.
constexpr size_t kKeptShapedTexts = 20000;

// The widest words of all columns do not fit: the columns whose widest words are the widest share the
// shortfall, all cut to one width, so that every other column keeps its words whole.
QList<qreal> narrowedWidestWords(const QList<qreal>& minimum, qreal total)
{
    const qsizetype n = minimum.size();
    QList<qreal> sorted = minimum;
    std::sort(sorted.begin(), sorted.end());
    qreal below = 0; // the minimums under the cut
    qreal cut = n > 0 ? total / n : 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qreal even = (total - below) / qreal(n - i);
        if (even <= sorted[i]) {
            cut = even;
            break;
        }
        below += sorted[i];
    }
    QList<qreal> widths(n, 0);
    for (qsizetype i = 0; i < n; ++i)
        widths[i] = std::min(minimum[i], cut);
    return widths;
}

} // namespace

QList<qreal> PdfTableLayout::distribute(const QList<qreal>& natural, const QList<qreal>& minimum, qreal total)
{
    const qsizetype n = natural.size();
    const qreal minimumSum = std::accumulate(minimum.begin(), minimum.end(), qreal(0));
    if (minimumSum >= total)
        return narrowedWidestWords(minimum, total);
    QList<qreal> widths(n, 0);
    QList<bool> fixed(n, false);
    for (bool changed = true; changed;) {
        changed = false;
        qreal free = total;
        qreal weight = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (fixed[i])
                free -= minimum[i];
            else
                weight += natural[i];
        }
        for (qsizetype i = 0; i < n; ++i) {
            if (fixed[i]) {
                widths[i] = minimum[i];
                continue;
            }
            widths[i] = weight > 0 ? natural[i] * free / weight : free;
            if (widths[i] < minimum[i]) {
                fixed[i] = true;
                changed = true;
            }
        }
    }
    return widths;
}

// What the table needs to know of each distinct text in one font, worked out once and numbered in the
// order the texts came; and, for the first many of them, the text shaped, for its cells to be set from
// when their pages are painted.
class PdfTableLayout::Measures {
public:
    Measures(const PdfFonts& fonts, PdfFont font)
        : m_fonts(fonts)
        , m_font(font)
    {
    }

    // The text's number, measuring it when it is new.
    int idOf(const QString& text)
    {
        const auto known = m_ids.constFind(text);
        if (known != m_ids.constEnd())
            return *known;
        Known measured;
        measured.text = text;
        measured.shaped = PdfTextBlock::shape(m_fonts, text, m_font);
        measured.measure = PdfTextBlock::measure(measured.shaped);
        if (m_known.size() >= kKeptShapedTexts)
            measured.shaped.clear();
        const int id = int(m_known.size());
        m_known.push_back(std::move(measured));
        m_ids.insert(text, id);
        return id;
    }

    const PdfTextBlock::Measure& of(int id) const { return m_known[size_t(id)].measure; }
    const PdfTextBlock::Measure& of(const QString& text) { return of(idOf(text)); }

    // The text laid out at `width`: from its shaped paragraphs when they were kept.
    PdfTextBlock block(int id, qreal width) const
    {
        const Known& known = m_known[size_t(id)];
        if (!known.shaped.empty())
            return PdfTextBlock(known.shaped, width); // shares the shaped text's lists
        return PdfTextBlock(m_fonts, known.text, m_font, width);
    }

private:
    struct Known {
        QString text;
        PdfTextBlock::Measure measure;
        std::vector<ShapedText> shaped;
    };

    const PdfFonts& m_fonts;
    PdfFont m_font;
    QHash<QString, int> m_ids;
    std::vector<Known> m_known;
};

// Body texts laid out for painting, one per column and distinct text, reused while they last:
// the same names, dates and amounts recur all through a long report.
class PdfTableLayout::CellTexts {
public:
    // Lets go of what is kept once it is a lot; between pages only.
    void trim()
    {
        if (m_blocks.size() >= kKeptCellTexts) {
            m_blocks.clear();
            m_columns.clear();
        }
    }

    // Text `id` as set in `column`; valid until the next call.
    const PdfTextBlock& block(const PdfTableLayout& table, int column, int id)
    {
        if (m_columns.size() < size_t(table.m_widths.size()))
            m_columns.resize(size_t(table.m_widths.size()));
        // By text number: one more than the place of its block, 0 while it has none.
        std::vector<int>& known = m_columns[size_t(column)];
        if (known.size() <= size_t(id))
            known.resize(size_t(id) + 1, 0);
        if (known[size_t(id)] > 0)
            return m_blocks[size_t(known[size_t(id)]) - 1];
        known[size_t(id)] = int(m_blocks.size()) + 1;
        return m_blocks.emplace_back(
            table.m_bodyMeasures->block(id, table.m_widths[column] - 2 * table.m_style.padding));
    }

private:
    std::vector<std::vector<int>> m_columns;
    std::vector<PdfTextBlock> m_blocks;
};

PdfTableLayout::PdfTableLayout(const PdfFonts& fonts, const QStringList& headers, const QList<QStringList>& rows,
                               const Style& style)
    : m_fonts(fonts)
    , m_rows(rows)
    , m_style(style)
    , m_headerMeasures(std::make_unique<Measures>(fonts, style.headerFont))
    , m_bodyMeasures(std::make_unique<Measures>(fonts, style.bodyFont))
    , m_cellTexts(std::make_unique<CellTexts>())
    , m_headers(headers)
    , m_natural(headers.size(), 0)
    , m_minimum(headers.size(), 0)
    , m_widths(headers.size(), 0)
{
    const qreal inner = 2 * m_style.padding;
    for (qsizetype c = 0; c < headers.size(); ++c) {
        const PdfTextBlock::Measure& header = m_headerMeasures->of(headers[c]);
        m_natural[c] = header.natural + inner;
        m_minimum[c] = header.widestWord + inner;
    }
}

PdfTableLayout::~PdfTableLayout() = default;

void PdfTableLayout::measureRows(qsizetype first, qsizetype end)
{
    const qreal inner = 2 * m_style.padding;
    const qsizetype columns = m_natural.size();
    if (m_cellTextIds.size() < size_t(end * columns))
        m_cellTextIds.resize(size_t(end * columns), -1);
    for (qsizetype r = first; r < end; ++r) {
        const QStringList& row = m_rows[r];
        for (qsizetype c = 0; c < columns; ++c) {
            const int id = m_bodyMeasures->idOf(c < row.size() ? row[c] : QString());
            m_cellTextIds[size_t(r * columns + c)] = id;
            if (c >= row.size())
                continue;
            const PdfTextBlock::Measure& text = m_bodyMeasures->of(id);
            m_natural[c] = std::max(m_natural[c], text.natural + inner);
            m_minimum[c] = std::max(m_minimum[c], text.widestWord + inner);
        }
    }
}

int PdfTableLayout::cellTextId(int row, qsizetype column) const
{
    const size_t at = size_t(row) * size_t(m_natural.size()) + size_t(column);
    if (at < m_cellTextIds.size() && m_cellTextIds[at] >= 0)
        return m_cellTextIds[at];
    const QStringList& texts = m_rows[row];
    return m_bodyMeasures->idOf(column < texts.size() ? texts[column] : QString());
}

void PdfTableLayout::layOut(qreal width, qreal pageHeight)
{
    m_widths = distribute(m_natural, m_minimum, width);
    m_header.clear();
    m_headerHeight = 0;
    for (qsizetype c = 0; c < m_widths.size(); ++c) {
        m_header.emplace_back(m_fonts, m_headers[c], m_style.headerFont, m_widths[c] - 2 * m_style.padding,
                              Qt::AlignHCenter);
        m_headerHeight = std::max(m_headerHeight, m_header.back().height());
    }
    m_headerHeight += 2 * m_style.padding;
    paginate(pageHeight);
}

qreal PdfTableLayout::rowHeight(int row) const
{
    qreal tallest = 0;
    for (qsizetype c = 0; c < m_widths.size(); ++c) {
        const int id = cellTextId(row, c);
        const qreal room = m_widths[c] - 2 * m_style.padding;
        const PdfTextBlock::Measure& measured = m_bodyMeasures->of(id);
        if (measured.oneLineHeight > 0 && measured.natural <= room - kFitSlack) {
            tallest = std::max(tallest, measured.oneLineHeight);
            continue;
        }
        tallest = std::max(tallest, m_bodyMeasures->block(id, room).height());
    }
    return tallest + 2 * m_style.padding;
}

std::vector<PdfTextBlock> PdfTableLayout::rowBlocks(int row) const
{
    std::vector<PdfTextBlock> blocks;
    blocks.reserve(size_t(m_widths.size()));
    for (qsizetype c = 0; c < m_widths.size(); ++c)
        blocks.push_back(m_bodyMeasures->block(cellTextId(row, c), m_widths[c] - 2 * m_style.padding));
    return blocks;
}

void PdfTableLayout::paginate(qreal pageHeight)
{
    m_pages.clear();
    const qreal room = std::max<qreal>(pageHeight - m_headerHeight, 2 * m_style.padding + 1);
    QList<Slice> page;
    qreal used = 0;
    auto newPage = [&] {
        m_pages.append(page);
        page.clear();
        used = 0;
    };
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const qreal height = rowHeight(r);
        if (used + height <= room) {
            page.append(Slice{r, {}, {}, height});
            used += height;
            continue;
        }
        if (!page.isEmpty())
            newPage();
        if (height <= room) {
            page.append(Slice{r, {}, {}, height});
            used = height;
            continue;
        }
        // Taller than a page: as many lines of each cell as fit, the rest on the pages after.
        const std::vector<PdfTextBlock> blocks = rowBlocks(r);
        const int columns = int(blocks.size());
        QList<int> next(columns, 0);
        for (;;) {
            Slice slice{r, next, next, 0};
            const qreal space = room - used - 2 * m_style.padding;
            qreal tallest = 0;
            bool remaining = false;
            for (int c = 0; c < columns; ++c) {
                const PdfTextBlock& block = blocks[size_t(c)];
                int end = next[c];
                while (end < block.lineCount() && block.height(next[c], end + 1) <= space)
                    ++end;
                if (end == next[c] && end < block.lineCount() && page.isEmpty())
                    ++end; // a single line taller than the page still moves on
                slice.endLine[c] = end;
                tallest = std::max(tallest, block.height(next[c], end));
                remaining = remaining || end < block.lineCount();
            }
            slice.height = tallest + 2 * m_style.padding;
            page.append(slice);
            used += slice.height;
            next = slice.endLine;
            if (!remaining)
                break;
            newPage();
        }
    }
    m_pages.append(page);
}

void PdfTableLayout::placeCell(const PdfTextBlock& block, int column, qreal x, const Slice& slice, qreal top)
{
    const int first = slice.wholeRow() ? 0 : slice.firstLine[column];
    const int end = slice.wholeRow() ? block.lineCount() : slice.endLine[column];
    // Whole rows centre their text; the parts of a row split over pages start at the top.
    const qreal y = slice.wholeRow() ? top + (slice.height - block.height(first, end)) / 2 : top + m_style.padding;
    block.place(m_glyphs, QPointF(x + m_style.padding, y), first, end);
}

bool PdfTableLayout::sameGrid(int page, int other) const
{
    if (other < 0 || other >= int(m_pages.size()))
        return false;
    const QList<Slice>& a = m_pages[page];
    const QList<Slice>& b = m_pages[other];
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const Slice& x, const Slice& y) { return x.height == y.height; });
}

void PdfTableLayout::paintHeader(PdfCanvas& canvas, qreal top, qreal width)
{
    canvas.fillRect(QRectF(0, top, width, m_headerHeight), kHeaderFill);
    const Slice header{0, {}, {}, m_headerHeight};
    qreal x = 0;
    for (qsizetype c = 0; c < m_widths.size(); ++c) {
        placeCell(m_header[size_t(c)], int(c), x, header, top);
        x += m_widths[c];
    }
    m_glyphs.draw(canvas);
}

void PdfTableLayout::paintGrid(PdfCanvas& canvas, const QList<qreal>& rowLines, qreal width)
{
    // Its outline, and a line along every edge between cells, each drawn once however many cells it
    // bounds. Those lines end flat where the outline's stroke begins, so that the grid covers just what
    // every cell's own box would.
    const qreal top = rowLines.first();
    const qreal bottom = rowLines.last();
    m_grid.clear();
    const qreal inside = m_style.lineWidth / 2;
    for (qsizetype line = 1; line + 1 < rowLines.size(); ++line)
        m_grid.append(QLineF(inside, rowLines[line], width - inside, rowLines[line]));
    qreal edge = 0;
    for (qsizetype c = 0; c + 1 < m_widths.size(); ++c) {
        edge += m_widths[c];
        m_grid.append(QLineF(edge, top + inside, edge, bottom - inside));
    }
    canvas.strokeRect(QRectF(0, top, width, bottom - top), kGridColor, m_style.lineWidth);
    canvas.strokeLines(m_grid, kGridColor, m_style.lineWidth);
}

void PdfTableLayout::paintPage(PdfCanvas& canvas, int page, qreal top)
{
    m_cellTexts->trim();
    const qsizetype columns = m_widths.size();
    const qreal width = std::accumulate(m_widths.begin(), m_widths.end(), qreal(0));
    // The header row is the same on every page, and so is the grid of pages whose rows are as high as
    // those of the page before or after: each is drawn once and shown on every page it is on.
    if (m_headerPart.isNull() || m_headerPartTop != top) {
        m_headerPart = canvas.drawPart([&] { paintHeader(canvas, top, width); });
        m_headerPartTop = top;
    }
    canvas.showPart(m_headerPart);
    qreal y = top + m_headerHeight;
    QList<qreal> rowLines{top, y};
    qreal x = 0;
    for (const Slice& slice : m_pages[page]) {
        // A row split over pages is set afresh; whole rows take their texts from the store.
        const std::vector<PdfTextBlock> split = slice.wholeRow() ? std::vector<PdfTextBlock>() : rowBlocks(slice.row);
        x = 0;
        for (qsizetype c = 0; c < columns; ++c) {
            const PdfTextBlock& block =
                slice.wholeRow() ? m_cellTexts->block(*this, int(c), cellTextId(slice.row, c)) : split[size_t(c)];
            placeCell(block, int(c), x, slice, y);
            x += m_widths[c];
        }
        y += slice.height;
        rowLines.append(y);
    }
    // The texts of the page at once, then the grid in one go.
    m_glyphs.draw(canvas);
    if (!sameGrid(page, page - 1) && !sameGrid(page, page + 1)) {
        paintGrid(canvas, rowLines, width);
        return;
    }
    if (m_gridPart.isNull() || m_gridPartLines != rowLines) {
        m_gridPart = canvas.drawPart([&] { paintGrid(canvas, rowLines, width); });
        m_gridPartLines = rowLines;
    }
    canvas.showPart(m_gridPart);
}
