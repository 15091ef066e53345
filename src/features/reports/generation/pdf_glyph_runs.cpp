#include "features/reports/generation/pdf_glyph_runs.h"

#include "platform/documents/pdf_canvas.h"
#include "platform/documents/pdf_fonts.h"
#include "platform/documents/shaped_text.h"

#include <algorithm>

PdfGlyphRuns::Face& PdfGlyphRuns::faceOf(const PdfFace& face, qreal pointSize, const QColor& colour)
{
    // A page uses a few faces at most.
    const auto known = std::find_if(m_faces.begin(), m_faces.end(), [&](const Face& f) {
        return f.face == &face && f.pointSize == pointSize && f.colour == colour;
    });
    if (known != m_faces.end())
        return *known;
    return m_faces.emplace_back(Face{&face, pointSize, colour, {}, {}, {}, false});
}

void PdfGlyphRuns::addTextOfGlyphs(Face& face)
{
    // Each glyph so far shows the one character its face's character map gives it.
    for (const cairo_glyph_t& glyph : face.glyphs) {
        const char32_t letter = face.face->glyphLetters[glyph.index];
        const QByteArray utf8 = QString::fromUcs4(&letter, 1).toUtf8();
        face.utf8.append(utf8);
        face.clusters.push_back(cairo_text_cluster_t{int(utf8.size()), 1});
    }
    face.needsText = true;
}

void PdfGlyphRuns::add(const ShapedText& text, int first, int end, QPointF origin, const QColor& colour)
{
    const QList<ShapedText::Cluster>& clusters = text.clusters();
    const QList<ShapedText::Glyph>& glyphs = text.glyphs();
    const char* const utf8 = text.utf8().constData();
    const qreal shift = first < end ? clusters[first].x : 0;
    const qreal x = origin.x() - shift;
    const qreal y = origin.y();
    for (int runStart = first; runStart < end;) {
        // The clusters of one face in a row: their glyphs, and their characters, follow one another.
        const int faceIndex = text.clusterFace(runStart);
        int runEnd = runStart + 1;
        while (runEnd < end && text.clusterFace(runEnd) == faceIndex)
            ++runEnd;
        const PdfFace& pdfFace = text.fonts().face(faceIndex, text.font().weight);
        Face& face = faceOf(pdfFace, text.font().pointSize, colour);
        if (!face.needsText && text.glyphsTellText()) {
            // One glyph a cluster, in order, and the glyphs alone tell the text.
            const size_t at = face.glyphs.size();
            face.glyphs.resize(at + size_t(runEnd - runStart));
            cairo_glyph_t* out = face.glyphs.data() + at;
            for (const ShapedText::Glyph *glyph = glyphs.constData() + clusters[runStart].firstGlyph,
                                         *last = glyph + (runEnd - runStart);
                 glyph != last; ++glyph)
                *out++ = cairo_glyph_t{glyph->id, x + glyph->x, y + glyph->y};
            runStart = runEnd;
            continue;
        }
        if (!face.needsText)
            addTextOfGlyphs(face);
        for (int c = runStart; c < runEnd; ++c) {
            const ShapedText::Cluster& cluster = clusters[c];
            // The characters of a cluster of several glyphs (a conjunct, a letter with its marks) are
            // given for the glyphs together, and a reader takes them to run from where the first glyph
            // starts to where the last ends. A mark drawn under or over the letter before it ends short
            // of the cluster, and a reader would see a gap there, a space that is not in the text: an
            // invisible glyph at each end of the cluster gives its true extent.
            const bool bracketed = cluster.glyphCount > 1 && pdfFace.invisibleGlyph != 0;
            if (bracketed)
                face.glyphs.push_back(cairo_glyph_t{pdfFace.invisibleGlyph, x + cluster.x, y});
            for (int g = cluster.firstGlyph; g < cluster.firstGlyph + cluster.glyphCount; ++g) {
                const ShapedText::Glyph& glyph = glyphs[g];
                face.glyphs.push_back(cairo_glyph_t{glyph.id, x + glyph.x, y + glyph.y});
            }
            if (bracketed)
                face.glyphs.push_back(cairo_glyph_t{pdfFace.invisibleGlyph, x + cluster.x + cluster.advance, y});
            face.clusters.push_back(cairo_text_cluster_t{cluster.utf8Length, cluster.glyphCount + (bracketed ? 2 : 0)});
        }
        const int utf8Start = clusters[runStart].utf8Start;
        const ShapedText::Cluster& last = clusters[runEnd - 1];
        face.utf8.append(utf8 + utf8Start, last.utf8Start + last.utf8Length - utf8Start);
        runStart = runEnd;
    }
}

bool PdfGlyphRuns::isEmpty() const
{
    return std::all_of(m_faces.begin(), m_faces.end(), [](const Face& face) { return face.glyphs.empty(); });
}

void PdfGlyphRuns::draw(PdfCanvas& canvas)
{
    for (Face& face : m_faces) {
        if (face.glyphs.empty())
            continue;
        if (face.needsText)
            canvas.showGlyphs(face.face->drawing, face.pointSize, face.colour, face.glyphs, face.utf8, face.clusters);
        else
            canvas.showGlyphs(face.face->drawing, face.pointSize, face.colour, face.glyphs);
        // Emptied, not released: the lists keep their room for the next page.
        face.glyphs.clear();
        face.utf8.resize(0);
        face.clusters.clear();
        face.needsText = false;
    }
}
