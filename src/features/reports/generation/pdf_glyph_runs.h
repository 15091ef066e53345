#pragma once

#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>

#include <vector>

class QPainter;

// Glyphs gathered from many texts and drawn at once: one glyph run per face. A PDF page of a long
// report holds hundreds of short texts; drawn one by one, each would set the painter's state and
// open a text object of its own in the PDF.
class PdfGlyphRuns {
public:
    // Adds the run's glyphs, moved by `offset`.
    void add(const QGlyphRun& run, QPointF offset);
    bool isEmpty() const;
    // Draws what was added in the painter's pen, in the order the faces first came, and empties.
    void draw(QPainter& painter);

private:
    struct Face {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    Face& faceOf(const QRawFont& font);

    std::vector<Face> m_faces;
};
