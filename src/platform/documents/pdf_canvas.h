#pragma once

#include <QByteArray>
#include <QColor>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cairo.h>

#include <functional>
#include <memory>
#include <vector>

// A PDF document drawn page by page with cairo, in points from the top left of each page's content
// (inside its margins). Text comes as glyphs together with the characters they show, so that the file
// maps every glyph, ligature and conjunct back to its text; the faces are embedded as subsets. The
// document is built in memory.
class PdfCanvas {
public:
    // A drawing made once and shown on any number of pages: the file holds it once (a form XObject)
    // and every page that shows it refers to it, so that what the pages of a long document repeat is
    // written once rather than on every page.
    class Part {
    public:
        bool isNull() const { return !m_pattern; }

    private:
        friend class PdfCanvas;
        std::shared_ptr<cairo_pattern_t> m_pattern;
    };

    // Throws std::runtime_error when cairo cannot start the document.
    PdfCanvas(QSizeF pageSize, qreal margin);
    ~PdfCanvas();
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    // The room inside the margins.
    QSizeF contentSize() const { return m_content; }
    void setTitle(const QString& title);
    void setCreator(const QString& creator);

    void fillRect(const QRectF& rect, const QColor& colour);
    void fillRoundedRect(const QRectF& rect, qreal radius, const QColor& colour);
    // Lines of `width` with flat ends, and a rectangle's outline centred on its edges.
    void strokeLines(const QList<QLineF>& lines, const QColor& colour, qreal width);
    void strokeRect(const QRectF& rect, const QColor& colour, qreal width);
    // Glyphs of one face at absolute positions (baselines), with `utf8` and its `clusters`: the bytes
    // and glyphs of each cluster in turn.
    void showGlyphs(cairo_font_face_t* face, qreal pointSize, const QColor& colour,
                    const std::vector<cairo_glyph_t>& glyphs, const QByteArray& utf8,
                    const std::vector<cairo_text_cluster_t>& clusters);
    // Glyphs that each show the one character the face's character map gives them, which is the
    // text the document maps them to.
    void showGlyphs(cairo_font_face_t* face, qreal pointSize, const QColor& colour,
                    const std::vector<cairo_glyph_t>& glyphs);

    // The part of what `draw` draws, into it rather than onto the page; parts do not nest, and a page
    // does not end while one is drawn (std::logic_error). Throws when cairo fails, and what `draw`
    // throws, the page left as it was.
    Part drawPart(const std::function<void()>& draw);
    // Draws `part` on the page where it was drawn into it.
    void showPart(const Part& part);

    // Ends the page and starts the next; throws when cairo fails.
    void newPage();
    // Ends the last page and the document and returns its bytes; throws when cairo fails.
    QByteArray finish();

private:
    void setColour(const QColor& colour);
    void setFont(cairo_font_face_t* face, qreal pointSize, const QColor& colour);
    void check(const char* what) const;

    QByteArray m_bytes;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
    QSizeF m_content;
    bool m_finished = false;
    bool m_inPart = false;
};
