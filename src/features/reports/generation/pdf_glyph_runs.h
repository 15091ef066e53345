#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>

#include <cairo.h>

#include <vector>

class PdfCanvas;
class ShapedText;
struct PdfFace;

// Glyphs gathered from many texts and drawn at once: one call per face, size and colour. A PDF page of
// a long report holds hundreds of short texts; drawn one by one, each would open a text object of its
// own in the PDF. Every glyph keeps the characters it shows: glyphs that the face's character map
// gives their characters already are drawn without them, as the document would map them the same.
class PdfGlyphRuns {
public:
    // Adds clusters [first, end) of `text` with its baseline starting at `origin`, in `colour`.
    void add(const ShapedText& text, int first, int end, QPointF origin, const QColor& colour);
    bool isEmpty() const;
    // Draws what was added, in the order the faces first came, and empties.
    void draw(PdfCanvas& canvas);

private:
    struct Face {
        const PdfFace* face = nullptr;
        qreal pointSize = 0;
        QColor colour;
        std::vector<cairo_glyph_t> glyphs;
        QByteArray utf8;
        std::vector<cairo_text_cluster_t> clusters;
        // Whether a text whose glyphs alone do not tell it (ShapedText::glyphsTellText) was added: the
        // characters of every cluster go with the glyphs. Until then only the glyphs are gathered.
        bool needsText = false;
    };
    Face& faceOf(const PdfFace& face, qreal pointSize, const QColor& colour);
    // The characters of the glyphs gathered so far, from their face's character map.
    static void addTextOfGlyphs(Face& face);

    std::vector<Face> m_faces;
};
