#include "features/reports/generation/pdf_table_layout.h"

#include "platform/documents/pdf_fonts.h"

#include <QHash>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace {

const QColor kGridColor(0xBD, 0xBD, 0xBD);
const QColor kHeaderFill(0xEE, 0xEE, 0xEE);
// Below this a column's text would break inside short words; longer words still break.
constexpr qreal kWidestWordFloor = 60;
// A one-line text this much narrower than its column is sure to stay on one line when it is set.
constexpr qreal kFitSlack = 0.1;
// Laid-out cell texts kept for reuse while pages are painted; beyond this many the store starts afresh.
constexpr size_t kKeptCellTexts = 20000;

// Widths proportional to `natural` over `total`, no column below its `minimum`.
QList<qreal> distribute(const QList<qreal>& natural, const QList<qreal>& minimum, qreal total)
{
    const qsizetype n = natural.size();
    QList<qreal> widths(n, 0);
    const qreal minimumSum = std::accumulate(minimum.begin(), minimum.end(), qreal(0));
    if (minimumSum >= total) {
        for (qsizetype i = 0; i < n; ++i)
            widths[i] = minimumSum > 0 ? minimum[i] * total / minimumSum : total / n;
        return widths;
    }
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

// Whether the text is set on one line in the face itself (no script face, no line break, no tab),
// so that its line is as high as any other such line in that font.
bool setInOneFace(const PdfFonts& fonts, const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return fonts.fallbackFormats(text, font).isEmpty();
}

} // namespace

// What the table needs to know of each distinct text in one font, worked out once.
class PdfTableLayout::Measures {
public:
    struct Text {
        qreal natural = 0;    // set on one line
        qreal widestWord = 0; // its widest word
        bool oneFace = false;
    };

    Measures(const PdfFonts& fonts, QFont font, const QPaintDevice* device)
        : m_fonts(fonts)
        , m_font(std::move(font))
        , m_device(device)
        , m_lineHeight(PdfTextBlock(fonts, QStringLiteral("0"), m_font, 1000, device).height())
    {
    }

    const QFont& font() const { return m_font; }
    // The height of one line of text set in the face itself.
    qreal lineHeight() const { return m_lineHeight; }

    const Text& of(const QString& text)
    {
        const auto known = m_known.constFind(text);
        if (known != m_known.constEnd())
            return *known;
        Text measured;
        measured.natural = PdfTextBlock::naturalWidth(m_fonts, text, m_font, m_device);
        measured.oneFace = setInOneFace(m_fonts, text, m_font);
        measured.widestWord =
            measured.oneFace && !text.contains(QLatin1Char(' ')) ? measured.natural : widestWord(text);
        return *m_known.insert(text, measured);
    }

    const Text* find(const QString& text) const
    {
        const auto known = m_known.constFind(text);
        return known == m_known.constEnd() ? nullptr : &*known;
    }

private:
    qreal widestWord(const QString& text)
    {
        static const QRegularExpression spaces(QStringLiteral("\\s+"));
        qreal widest = 0;
        const QStringList words = text.split(spaces, Qt::SkipEmptyParts);
        for (const QString& word : words)
            widest = std::max(widest, PdfTextBlock::naturalWidth(m_fonts, word, m_font, m_device));
        return widest;
    }

    const PdfFonts& m_fonts;
    QFont m_font;
    const QPaintDevice* m_device;
    qreal m_lineHeight;
    QHash<QString, Text> m_known;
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

    // The text as set in `column`; valid until the next call.
    const PdfTextBlock& block(const PdfTableLayout& table, int column, const QString& text)
    {
        if (m_columns.size() < size_t(table.m_widths.size()))
            m_columns.resize(size_t(table.m_widths.size()));
        QHash<QString, size_t>& known = m_columns[size_t(column)];
        const auto found = known.constFind(text);
        if (found != known.constEnd())
            return m_blocks[*found];
        known.insert(text, m_blocks.size());
        return m_blocks.emplace_back(table.m_fonts, text, table.m_style.bodyFont,
                                     table.m_widths[column] - 2 * table.m_style.padding, table.m_device);
    }

private:
    std::vector<QHash<QString, size_t>> m_columns;
    std::vector<PdfTextBlock> m_blocks;
};

PdfTableLayout::PdfTableLayout(const PdfFonts& fonts, const QStringList& headers, const QList<QStringList>& rows,
                               const Style& style, const QPaintDevice* device)
    : m_fonts(fonts)
    , m_rows(rows)
    , m_style(style)
    , m_device(device)
    , m_headerMeasures(std::make_unique<Measures>(fonts, style.headerFont, device))
    , m_bodyMeasures(std::make_unique<Measures>(fonts, style.bodyFont, device))
    , m_cellTexts(std::make_unique<CellTexts>())
    , m_headers(headers)
    , m_natural(headers.size(), 0)
    , m_minimum(headers.size(), 0)
    , m_widths(headers.size(), 0)
{
    const qreal inner = 2 * m_style.padding;
    for (qsizetype c = 0; c < headers.size(); ++c) {
        const Measures::Text& header = m_headerMeasures->of(headers[c]);
        m_natural[c] = header.natural + inner;
        m_minimum[c] = std::min(header.widestWord, kWidestWordFloor) + inner;
    }
}

PdfTableLayout::~PdfTableLayout() = default;

void PdfTableLayout::measureRows(qsizetype first, qsizetype end)
{
    const qreal inner = 2 * m_style.padding;
    const qsizetype columns = m_natural.size();
    for (qsizetype r = first; r < end; ++r) {
        const QStringList& row = m_rows[r];
        for (qsizetype c = 0; c < columns && c < row.size(); ++c) {
            const Measures::Text& text = m_bodyMeasures->of(row[c]);
            m_natural[c] = std::max(m_natural[c], text.natural + inner);
            m_minimum[c] = std::max(m_minimum[c], std::min(text.widestWord, kWidestWordFloor) + inner);
        }
    }
}

void PdfTableLayout::layOut(qreal width, qreal pageHeight)
{
    m_widths = distribute(m_natural, m_minimum, width);
    m_header.clear();
    m_headerHeight = 0;
    for (qsizetype c = 0; c < m_widths.size(); ++c) {
        m_header.emplace_back(m_fonts, m_headers[c], m_style.headerFont, m_widths[c] - 2 * m_style.padding, m_device,
                              Qt::AlignHCenter);
        m_headerHeight = std::max(m_headerHeight, m_header.back().height());
    }
    m_headerHeight += 2 * m_style.padding;
    paginate(pageHeight);
}

qreal PdfTableLayout::rowHeight(int row) const
{
    const QStringList& texts = m_rows[row];
    qreal tallest = 0;
    for (qsizetype c = 0; c < m_widths.size(); ++c) {
        const QString text = c < texts.size() ? texts[c] : QString();
        const qreal room = m_widths[c] - 2 * m_style.padding;
        const Measures::Text* measured = m_bodyMeasures->find(text);
        if (measured && measured->oneFace && measured->natural <= room - kFitSlack) {
            tallest = std::max(tallest, m_bodyMeasures->lineHeight());
            continue;
        }
        tallest = std::max(tallest, PdfTextBlock(m_fonts, text, m_style.bodyFont, room, m_device).height());
    }
    return tallest + 2 * m_style.padding;
}

std::vector<PdfTextBlock> PdfTableLayout::rowBlocks(int row) const
{
    const QStringList& texts = m_rows[row];
    std::vector<PdfTextBlock> blocks;
    blocks.reserve(size_t(m_widths.size()));
    for (qsizetype c = 0; c < m_widths.size(); ++c)
        blocks.emplace_back(m_fonts, c < texts.size() ? texts[c] : QString(), m_style.bodyFont,
                            m_widths[c] - 2 * m_style.padding, m_device);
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

void PdfTableLayout::paintPage(QPainter& painter, int page, qreal top)
{
    m_cellTexts->trim();
    const qsizetype columns = m_widths.size();
    const qreal width = std::accumulate(m_widths.begin(), m_widths.end(), qreal(0));
    painter.fillRect(QRectF(0, top, width, m_headerHeight), kHeaderFill);
    const Slice header{0, {}, {}, m_headerHeight};
    qreal x = 0;
    for (qsizetype c = 0; c < columns; ++c) {
        placeCell(m_header[size_t(c)], int(c), x, header, top);
        x += m_widths[c];
    }
    qreal y = top + m_headerHeight;
    QList<qreal> rowLines{top, y};
    for (const Slice& slice : m_pages[page]) {
        const QStringList& texts = m_rows[slice.row];
        // A row split over pages is set afresh; whole rows take their texts from the store.
        const std::vector<PdfTextBlock> split = slice.wholeRow() ? std::vector<PdfTextBlock>() : rowBlocks(slice.row);
        x = 0;
        for (qsizetype c = 0; c < columns; ++c) {
            const PdfTextBlock& block = slice.wholeRow()
                                            ? m_cellTexts->block(*this, int(c), c < texts.size() ? texts[c] : QString())
                                            : split[size_t(c)];
            placeCell(block, int(c), x, slice, y);
            x += m_widths[c];
        }
        y += slice.height;
        rowLines.append(y);
    }
    // The texts of the page at once, then the grid in one go: its outline, and a line along every edge
    // between cells, each drawn once however many cells it bounds. Those lines end flat where the
    // outline's stroke begins, so that the grid covers just what every cell's own box would.
    m_glyphs.draw(painter);
    m_grid.clear();
    const qreal inside = m_style.lineWidth / 2;
    for (qsizetype line = 1; line + 1 < rowLines.size(); ++line)
        m_grid.append(QLineF(inside, rowLines[line], width - inside, rowLines[line]));
    qreal edge = 0;
    for (qsizetype c = 0; c + 1 < columns; ++c) {
        edge += m_widths[c];
        m_grid.append(QLineF(edge, top + inside, edge, y - inside));
    }
    painter.save();
    painter.setPen(QPen(kGridColor, m_style.lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0, top, width, y - top));
    painter.drawLines(m_grid.constData(), int(m_grid.size()));
    painter.restore();
}
