/*
 * Shapes one line of text with HarfBuzz, run by run, and records which characters each cluster of
 * glyphs stands for. The constructor drives it: it maps UTF-16 offsets to UTF-8 ones, shapes the
 * runs in the order the fonts give them, then fills in what needs finished clusters. The runs
 * share one pen position, m_width, so each starts where the one before ended. Later calls only
 * read the result.
 */
#include "platform/documents/shaped_text.h"

#include <algorithm>

namespace {

// The exceptions count as white space for isSpace(), but Unicode forbids a line break at them.
bool breakingSpace(QChar c)
{
    return c.isSpace() && c != QChar::Nbsp && c.unicode() != 0x202F && c.unicode() != 0x2007;
}

} // namespace

ShapedText::ShapedText(const PdfFonts& fonts, QString text, PdfFont font)
    : m_fonts(&fonts)
    , m_text(std::move(text))
    , m_utf8(m_text.toUtf8())
    , m_font(font)
{
    // Where each UTF-16 unit starts in the UTF-8 form (a lone surrogate is written as U+FFFD).
    QList<int> utf8Offsets(m_text.size() + 1, 0);
    int bytes = 0;
    // Both halves of a surrogate pair get the same offset. For "aé€" and an emoji the offsets are
    // 0, 1, 3, 6, 6, and the end is 10.
    for (qsizetype at = 0; at < m_text.size(); ++at) {
        utf8Offsets[at] = bytes;
        const char16_t unit = m_text[at].unicode();
        if (QChar::isHighSurrogate(unit) && at + 1 < m_text.size() && m_text[at + 1].isLowSurrogate()) {
            utf8Offsets[++at] = bytes;
            bytes += 4;
        } else {
            bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        }
    }
    // The extra entry lets a cluster at the very end of the text get its length like the others.
    utf8Offsets[m_text.size()] = bytes;
    for (const PdfFonts::Run& run : fonts.runs(m_text, font.weight))
        shapeRun(run);
    // This waits for all runs, because a cluster's end is known only when the next cluster starts
    // or its run is over.
    for (Cluster& cluster : m_clusters) {
        cluster.utf8Start = utf8Offsets[cluster.start];
        cluster.utf8Length = utf8Offsets[cluster.end] - cluster.utf8Start;
        cluster.space = std::all_of(m_text.begin() + cluster.start, m_text.begin() + cluster.end, breakingSpace);
        m_glyphsTellText = m_glyphsTellText && glyphTellsCluster(cluster);
    }
}

bool ShapedText::glyphTellsCluster(const Cluster& cluster) const
{
    if (cluster.glyphCount != 1)
        return false;
    const qsizetype length = cluster.end - cluster.start;
    // Stays 0 for a cluster of several characters, and the face is then asked about 0.
    char32_t letter = 0;
    if (length == 1)
        letter = m_text[cluster.start].unicode();
    else if (length == 2 && m_text[cluster.start].isHighSurrogate() && m_text[cluster.start + 1].isLowSurrogate())
        letter = QChar::surrogateToUcs4(m_text[cluster.start], m_text[cluster.start + 1]);
    const Glyph& glyph = m_glyphs[cluster.firstGlyph];
    return m_fonts->face(glyph.face, m_font.weight).showsOnly(glyph.id, letter);
}

void ShapedText::shapeRun(const PdfFonts::Run& run)
{
    const PdfFace& face = m_fonts->face(run.face, m_font.weight);
    // One buffer for every text: a report shapes tens of thousands of short texts.
    static hb_buffer_t* const buffer = hb_buffer_create();
    // Clearing also drops direction, script and content type, so they are set again for every run.
    hb_buffer_clear_contents(buffer);
    // HarfBuzz gets the whole text with the run marked out in it: neighbouring characters serve as
    // context, and cluster values come back as indexes into m_text, not into the run.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(m_text.utf16()), int(m_text.size()),
                        unsigned(run.start), int(run.length));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, run.script);
    hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
    hb_shape(face.shaping, buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    // From font units to points: at 1000 units per em and 10 points, an advance of 600 becomes 6
    // points.
    const qreal scale = m_font.pointSize / face.unitsPerEm;
    const qsizetype firstCluster = m_clusters.size();
    for (unsigned i = 0; i < count; ++i) {
        const qsizetype start = qsizetype(infos[i].cluster);
        // A changed cluster value closes the open cluster and starts the next. In a run of three
        // characters from 0, the values 0, 0, 2 give [0, 2) with two glyphs and [2, 3) with one.
        // firstCluster keeps a run from touching clusters of the run before.
        if (m_clusters.size() == firstCluster || m_clusters.last().start != start) {
            if (m_clusters.size() > firstCluster)
                m_clusters.last().end = start;
            Cluster cluster;
            cluster.start = start;
            cluster.firstGlyph = int(m_glyphs.size());
            cluster.x = m_width;
            m_clusters.append(cluster);
        }
        Cluster& cluster = m_clusters.last();
        m_missingGlyph = m_missingGlyph || infos[i].codepoint == 0;
        // Offsets move only the drawn glyph, not the pen. HarfBuzz counts y upwards and Glyph
        // downwards, hence the minus sign.
        m_glyphs.append(Glyph{infos[i].codepoint, run.face, m_width + positions[i].x_offset * scale,
                              -positions[i].y_offset * scale});
        ++cluster.glyphCount;
        const qreal advance = positions[i].x_advance * scale;
        cluster.advance += advance;
        m_width += advance;
    }
    if (m_clusters.size() > firstCluster)
        m_clusters.last().end = run.start + run.length;
}

qreal ShapedText::extent(int first, int end, qreal PdfFace::*metric) const
{
    const auto inPoints = [&](int faceIndex) {
        const PdfFace& face = m_fonts->face(faceIndex, m_font.weight);
        return face.*metric * m_font.pointSize / face.unitsPerEm;
    };
    // Noto Sans's own always counts, so that a line in a script face keeps the baseline of a Latin one.
    qreal largest = inPoints(0);
    // Skipping a face that repeats only saves lookups; the maximum stays the same.
    int lastFace = 0;
    for (int c = first; c < end; ++c) {
        const int faceIndex = clusterFace(c);
        if (faceIndex != lastFace)
            largest = std::max(largest, inPoints(faceIndex));
        lastFace = faceIndex;
    }
    return largest;
}
