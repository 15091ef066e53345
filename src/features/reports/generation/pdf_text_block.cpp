/*
 * Splits a text into paragraphs, shapes each one and fills lines greedily up to a width, keeping
 * for each line a range of clusters and its place below the block's top. The constructor does the
 * whole layout; after it the lines are only read, by height, lineText and place, which hands the
 * cluster ranges to PdfGlyphRuns. Line numbers passed to those methods index m_lines unchecked, so
 * they must stay within lineCount(). measure() needs no width, so a caller can shape once,
 * measure, choose a width and give the same paragraphs to the second constructor.
 */
#include "features/reports/generation/pdf_text_block.h"

#include "features/reports/generation/pdf_glyph_runs.h"

#include <algorithm>

namespace {

// Lets a width computed another way, but from the same advances, still count as fitting.
constexpr qreal kFitTolerance = 1e-6;

bool isLineEnd(char16_t unit)
{
    return unit == u'\n' || unit == u'\r' || unit == 0x0B || unit == 0x0C || unit == 0x85 || unit == 0x2028 ||
           unit == 0x2029;
}

// The width of clusters [first, end) without the spaces at their end.
qreal visibleWidth(const ShapedText& text, int first, int end)
{
    const QList<ShapedText::Cluster>& clusters = text.clusters();
    while (end > first && clusters[end - 1].space)
        --end;
    // A range of nothing but spaces shrinks to empty and measures 0.
    if (end <= first)
        return 0;
    // Cluster x counts from the start of the paragraph, so the first cluster's x is taken off: a
    // last cluster at 40 with advance 6, in a line that starts at 30, gives 16.
    return clusters[end - 1].x + clusters[end - 1].advance - clusters[first].x;
}

// Where the line that starts at cluster `first` ends within `width`: after the last space that lets
// the line fit, or inside the word when the word alone is wider; at least one cluster.
int lineEnd(const ShapedText& text, int first, qreal width)
{
    const QList<ShapedText::Cluster>& clusters = text.clusters();
    const int count = int(clusters.size());
    int lastBreak = -1;
    for (int c = first; c < count; ++c) {
        // Spaces never overflow a line: those past the width stay on it, and visibleWidth leaves
        // them out.
        if (clusters[c].space)
            continue;
        if (c > first && clusters[c - 1].space)
            lastBreak = c;
        const qreal right = clusters[c].x + clusters[c].advance - clusters[first].x;
        // With advances of 10 and a width of 45, "ab cde" overflows at cluster 4 and breaks at 3,
        // where "cde" starts; "abcdef" has no such place and breaks at 4. Testing c > first keeps
        // one cluster on the line even when it is too wide, so the caller's loop always advances.
        if (c > first && right > width + kFitTolerance)
            return lastBreak > first ? lastBreak : c;
    }
    return count;
}

} // namespace

QStringList PdfTextBlock::paragraphs(const QString& text)
{
    QString resolved;
    resolved.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        if (unit == u'\r' && at + 1 < text.size() && text[at + 1] == QLatin1Char('\n'))
            continue; // CR LF is one line end
        if (isLineEnd(unit))
            resolved.append(QLatin1Char('\n'));
        else if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0))
            resolved.append(QLatin1Char(' '));
        else
            resolved.append(text[at]);
    }
    // A text of line ends alone trims to an empty string, which split() still returns as one empty
    // paragraph.
    qsizetype start = 0;
    qsizetype end = resolved.size();
    while (start < end && resolved[start] == QLatin1Char('\n'))
        ++start;
    while (end > start && resolved[end - 1] == QLatin1Char('\n'))
        --end;
    return resolved.mid(start, end - start).split(QLatin1Char('\n'));
}

std::vector<ShapedText> PdfTextBlock::shape(const PdfFonts& fonts, const QString& text, PdfFont font)
{
    const QStringList lines = paragraphs(text);
    std::vector<ShapedText> shaped;
    shaped.reserve(size_t(lines.size()));
    for (const QString& line : lines)
        shaped.emplace_back(fonts, line, font);
    return shaped;
}

PdfTextBlock::PdfTextBlock(const PdfFonts& fonts, const QString& text, PdfFont font, qreal width,
                           Qt::Alignment alignment)
    : PdfTextBlock(shape(fonts, text, font), width, alignment)
{
}

PdfTextBlock::PdfTextBlock(std::vector<ShapedText> paragraphs, qreal width, Qt::Alignment alignment)
    : m_paragraphs(std::move(paragraphs))
{
    qreal y = 0;
    for (std::size_t p = 0; p < m_paragraphs.size(); ++p) {
        const ShapedText& shaped = m_paragraphs[p];
        const int count = int(shaped.clusters().size());
        int first = 0;
        // The body runs once even for a paragraph without clusters, so an empty line between two
        // others keeps its place as a line with first == end.
        do {
            const int end = lineEnd(shaped, first, width);
            Line placed;
            placed.paragraph = int(p);
            placed.first = first;
            placed.end = end;
            placed.ascent = shaped.ascent(first, end);
            placed.height = placed.ascent + shaped.descent(first, end);
            // For a width of 100 and 60 of visible text, centring gives x = 20 and right alignment
            // 40. Room is negative when a single cluster is wider than the block; x then stays 0.
            const qreal room = width - visibleWidth(shaped, first, end);
            if (alignment & Qt::AlignHCenter)
                placed.x = std::max<qreal>(room / 2, 0);
            else if (alignment & Qt::AlignRight)
                placed.x = std::max<qreal>(room, 0);
            placed.y = y;
            y += placed.height;
            m_lines.push_back(placed);
            first = end;
        } while (first < count);
    }
}

qreal PdfTextBlock::height(int first, int end) const
{
    if (first >= end)
        return 0;
    const Line& top = m_lines[size_t(first)];
    const Line& bottom = m_lines[size_t(end) - 1];
    return bottom.y + bottom.height - top.y;
}

QString PdfTextBlock::lineText(int index) const
{
    const Line& line = m_lines[size_t(index)];
    const ShapedText& text = m_paragraphs[size_t(line.paragraph)];
    // The line of an empty paragraph has no cluster to index.
    if (line.first >= line.end)
        return QString();
    const qsizetype start = text.clusters()[line.first].start;
    return text.text().mid(start, text.clusters()[line.end - 1].end - start);
}

bool PdfTextBlock::hasMissingGlyph() const
{
    return std::any_of(m_paragraphs.begin(), m_paragraphs.end(),
                       [](const ShapedText& text) { return text.hasMissingGlyph(); });
}

void PdfTextBlock::place(PdfGlyphRuns& runs, QPointF topLeft, int first, int end, const QColor& colour) const
{
    if (first >= end)
        return;
    const qreal top = m_lines[size_t(first)].y;
    for (int i = first; i < end; ++i) {
        const Line& line = m_lines[size_t(i)];
        // y is the top of the line within the block; taking off the first line's y puts that line
        // at topLeft, and the ascent moves the origin down to the baseline.
        const QPointF origin = topLeft + QPointF(line.x, line.y - top + line.ascent);
        runs.add(m_paragraphs[size_t(line.paragraph)], line.first, line.end, origin, colour);
    }
}

PdfTextBlock::Measure PdfTextBlock::measure(const std::vector<ShapedText>& paragraphs)
{
    Measure measured;
    for (const ShapedText& shaped : paragraphs) {
        const QList<ShapedText::Cluster>& clusters = shaped.clusters();
        const int count = int(clusters.size());
        measured.natural = std::max(measured.natural, visibleWidth(shaped, 0, count));
        for (int start = 0; start < count;) {
            int end = start;
            while (end < count && !clusters[end].space)
                ++end;
            measured.widestWord = std::max(measured.widestWord, visibleWidth(shaped, start, end));
            // Steps over the space that ended the word; a second space in a row makes an empty
            // word of width 0.
            start = end + 1;
        }
        if (paragraphs.size() == 1)
            measured.oneLineHeight = shaped.ascent(0, count) + shaped.descent(0, count);
    }
    return measured;
}
