#include "features/reports/generation/pdf_table_layout.h"

#include "platform/documents/pdf_fonts.h"

#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace {

const QColor kGridColor(0xBD, 0xBD, 0xBD);
const QColor kHeaderFill(0xEE, 0xEE, 0xEE);
// Below this a column's text would break inside short words; longer words still break.
constexpr qreal kWidestWordFloor = 60;

qreal widestWord(const PdfFonts& fonts, const QString& text, const QFont& font, const QPaintDevice* device)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    qreal widest = 0;
    const QStringList words = text.split(spaces, Qt::SkipEmptyParts);
    for (const QString& word : words)
        widest = std::max(widest, PdfTextBlock::naturalWidth(fonts, word, font, device));
    return widest;
}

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

} // namespace

PdfTableLayout::PdfTableLayout(const PdfFonts& fonts, const QStringList& headers, const QList<QStringList>& rows,
                               const Style& style, qreal width, qreal pageHeight, const QPaintDevice* device)
    : m_fonts(fonts)
    , m_style(style)
    , m_device(device)
{
    computeWidths(headers, rows, width);
    m_header = layOutRow(headers, m_style.headerFont, Qt::AlignHCenter);
    m_rows.reserve(rows.size());
    for (const QStringList& row : rows)
        m_rows.push_back(layOutRow(row, m_style.bodyFont, Qt::AlignLeft));
    paginate(pageHeight);
}

void PdfTableLayout::computeWidths(const QStringList& headers, const QList<QStringList>& rows, qreal width)
{
    const qsizetype n = headers.size();
    const qreal inner = 2 * m_style.padding;
    QList<qreal> natural(n, 0);
    QList<qreal> minimum(n, 0);
    auto measure = [&](qsizetype column, const QString& text, const QFont& font) {
        natural[column] = std::max(natural[column], PdfTextBlock::naturalWidth(m_fonts, text, font, m_device) + inner);
        minimum[column] = std::max(minimum[column],
                                   std::min(widestWord(m_fonts, text, font, m_device), kWidestWordFloor) + inner);
    };
    for (qsizetype c = 0; c < n; ++c)
        measure(c, headers[c], m_style.headerFont);
    for (const QStringList& row : rows) {
        for (qsizetype c = 0; c < n && c < row.size(); ++c)
            measure(c, row[c], m_style.bodyFont);
    }
    m_widths = distribute(natural, minimum, width);
}

PdfTableLayout::Cells PdfTableLayout::layOutRow(const QStringList& texts, const QFont& font,
                                                Qt::Alignment alignment) const
{
    Cells cells;
    cells.blocks.reserve(texts.size());
    for (qsizetype c = 0; c < m_widths.size(); ++c) {
        const QString text = c < texts.size() ? texts[c] : QString();
        cells.blocks.emplace_back(m_fonts, text, font, m_widths[c] - 2 * m_style.padding, m_device, alignment);
        cells.height = std::max(cells.height, cells.blocks.back().height());
    }
    cells.height += 2 * m_style.padding;
    return cells;
}

void PdfTableLayout::paginate(qreal pageHeight)
{
    const qreal room = std::max<qreal>(pageHeight - m_header.height, 2 * m_style.padding + 1);
    QList<Slice> page;
    qreal used = 0;
    auto newPage = [&] {
        m_pages.append(page);
        page.clear();
        used = 0;
    };
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const Cells& cells = m_rows[size_t(r)];
        const int columns = int(cells.blocks.size());
        Slice whole{r, QList<int>(columns, 0), QList<int>(columns, 0), cells.height, true};
        for (int c = 0; c < columns; ++c)
            whole.endLine[c] = cells.blocks[size_t(c)].lineCount();
        if (used + cells.height <= room) {
            page.append(whole);
            used += cells.height;
            continue;
        }
        if (!page.isEmpty())
            newPage();
        if (cells.height <= room) {
            page.append(whole);
            used = cells.height;
            continue;
        }
        // Taller than a page: as many lines of each cell as fit, the rest on the pages after.
        QList<int> next(columns, 0);
        for (;;) {
            Slice slice{r, next, next, 0, false};
            const qreal space = room - used - 2 * m_style.padding;
            qreal tallest = 0;
            bool remaining = false;
            for (int c = 0; c < columns; ++c) {
                const PdfTextBlock& block = cells.blocks[size_t(c)];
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

void PdfTableLayout::paintRow(QPainter& painter, const Cells& cells, const Slice& slice, qreal top,
                              bool header) const
{
    qreal x = 0;
    for (int c = 0; c < int(cells.blocks.size()); ++c) {
        const QRectF box(x, top, m_widths[c], slice.height);
        if (header)
            painter.fillRect(box, kHeaderFill);
        const PdfTextBlock& block = cells.blocks[size_t(c)];
        const qreal textHeight = block.height(slice.firstLine[c], slice.endLine[c]);
        // Whole rows centre their text; the parts of a row split over pages start at the top.
        const qreal y = slice.wholeRow ? top + (slice.height - textHeight) / 2 : top + m_style.padding;
        block.draw(painter, QPointF(x + m_style.padding, y), slice.firstLine[c], slice.endLine[c]);
        x += m_widths[c];
    }
    painter.save();
    painter.setPen(QPen(kGridColor, m_style.lineWidth));
    painter.setBrush(Qt::NoBrush);
    x = 0;
    for (qreal w : m_widths) {
        painter.drawRect(QRectF(x, top, w, slice.height));
        x += w;
    }
    painter.restore();
}

void PdfTableLayout::paintPage(QPainter& painter, int page, qreal top) const
{
    Slice headerSlice{0, QList<int>(m_widths.size(), 0), QList<int>(m_widths.size(), 0), m_header.height, true};
    for (qsizetype c = 0; c < m_widths.size(); ++c)
        headerSlice.endLine[c] = m_header.blocks[size_t(c)].lineCount();
    paintRow(painter, m_header, headerSlice, top, true);
    qreal y = top + m_header.height;
    for (const Slice& slice : m_pages[page]) {
        paintRow(painter, m_rows[size_t(slice.row)], slice, y, false);
        y += slice.height;
    }
}
