#include "features/reports/generation/pdf_glyph_runs.h"

#include <QPainter>

#include <algorithm>

PdfGlyphRuns::Face& PdfGlyphRuns::faceOf(const QRawFont& font)
{
    // A page uses a few faces at most.
    const auto known =
        std::find_if(m_faces.begin(), m_faces.end(), [&](const Face& face) { return face.font == font; });
    if (known != m_faces.end())
        return *known;
    return m_faces.emplace_back(Face{font, {}, {}});
}

void PdfGlyphRuns::add(const QGlyphRun& run, QPointF offset)
{
    const QList<quint32> glyphs = run.glyphIndexes();
    if (glyphs.isEmpty())
        return;
    const QList<QPointF> positions = run.positions();
    Face& face = faceOf(run.rawFont());
    face.glyphs.append(glyphs);
    face.positions.reserve(face.positions.size() + positions.size());
    for (const QPointF& position : positions)
        face.positions.append(position + offset);
}

bool PdfGlyphRuns::isEmpty() const
{
    return std::all_of(m_faces.begin(), m_faces.end(), [](const Face& face) { return face.glyphs.isEmpty(); });
}

void PdfGlyphRuns::draw(QPainter& painter)
{
    for (Face& face : m_faces) {
        if (face.glyphs.isEmpty())
            continue;
        {
            QGlyphRun run;
            run.setRawFont(face.font);
            run.setGlyphIndexes(face.glyphs);
            run.setPositions(face.positions);
            painter.drawGlyphRun(QPointF(), run);
        }
        // The run has let go of the lists, so they keep their room for the next page.
        face.glyphs.clear();
        face.positions.clear();
    }
}
