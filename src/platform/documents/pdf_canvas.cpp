/*
 * Draws PDF pages through cairo into a byte array in memory. The constructor opens a stream
 * surface whose output lands in m_bytes, the drawing methods add to the current page, newPage()
 * closes it, and finish() closes the last one and hands the bytes over. cairo stores a failure as
 * a status instead of returning it from each drawing call, so check() turns that status into an
 * exception at the start, after a part, and at the end of a page or the document. m_inPart keeps a
 * page from ending while a part is being recorded.
 */
#include "platform/documents/pdf_canvas.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// cairo calls this whenever the surface has output; `closure` is the address of the canvas's
// m_bytes, so the canvas must stay at its place in memory while the surface lives.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

// The margin comes off both sides: a page of 600 × 800 with a margin of 50 leaves 500 × 700.
PdfCanvas::PdfCanvas(QSizeF pageSize, qreal margin)
    : m_content(pageSize.width() - 2 * margin, pageSize.height() - 2 * margin)
{
    m_surface = cairo_pdf_surface_create_for_stream(appendTo, &m_bytes, pageSize.width(), pageSize.height());
    m_cairo = cairo_create(m_surface);
    check("start the document");
    // Without hinting, glyph shapes and advances are not rounded to a pixel grid, which would
    // shift text from its computed positions.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(m_cairo, options);
    cairo_font_options_destroy(options);
    // cairo keeps this translation from page to page, so it is set once for the whole document.
    cairo_translate(m_cairo, margin, margin);
}

PdfCanvas::~PdfCanvas()
{
    // Destroying a surface that was not finished can still write through appendTo; m_bytes is
    // alive here, as members are destroyed after this body.
    cairo_destroy(m_cairo);
    cairo_surface_destroy(m_surface);
}

// cairo's errors stick: once set, the status stays. `what` therefore names the step at which a
// failure was noticed, which may come after the call that caused it.
void PdfCanvas::check(const char* what) const
{
    cairo_status_t status = cairo_surface_status(m_surface);
    if (status == CAIRO_STATUS_SUCCESS && m_cairo)
        status = cairo_status(m_cairo);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("The PDF writer could not ") + what + ": " +
                                 cairo_status_to_string(status));
}

void PdfCanvas::setTitle(const QString& title)
{
    cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, title.toUtf8().constData());
}

void PdfCanvas::setCreator(const QString& creator)
{
    cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATOR, creator.toUtf8().constData());
}

void PdfCanvas::setColour(const QColor& colour)
{
    cairo_set_source_rgba(m_cairo, colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF());
}

void PdfCanvas::setFont(cairo_font_face_t* face, qreal pointSize, const QColor& colour)
{
    cairo_set_font_face(m_cairo, face);
    cairo_set_font_size(m_cairo, pointSize);
    setColour(colour);
}

void PdfCanvas::fillRect(const QRectF& rect, const QColor& colour)
{
    setColour(colour);
    cairo_rectangle(m_cairo, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_fill(m_cairo);
}

void PdfCanvas::fillRoundedRect(const QRectF& rect, qreal radius, const QColor& colour)
{
    constexpr double quarter = std::numbers::pi / 2;
    // A radius beyond half a side would make the arcs overlap: 10 in a rectangle of 30 × 12 is cut
    // to 6, giving round ends.
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    // Starts without a current point, or the first arc would be joined by a line to an earlier
    // one. Angles grow clockwise as y points down, so the arcs run from the top right corner round
    // to the top left, and cairo adds the straight edges between them.
    cairo_new_sub_path(m_cairo);
    cairo_arc(m_cairo, rect.right() - r, rect.top() + r, r, -quarter, 0);
    cairo_arc(m_cairo, rect.right() - r, rect.bottom() - r, r, 0, quarter);
    cairo_arc(m_cairo, rect.left() + r, rect.bottom() - r, r, quarter, 2 * quarter);
    cairo_arc(m_cairo, rect.left() + r, rect.top() + r, r, 2 * quarter, 3 * quarter);
    cairo_close_path(m_cairo);
    setColour(colour);
    cairo_fill(m_cairo);
}

void PdfCanvas::strokeLines(const QList<QLineF>& lines, const QColor& colour, qreal width)
{
    if (lines.isEmpty())
        return;
    for (const QLineF& line : lines) {
        cairo_move_to(m_cairo, line.x1(), line.y1());
        cairo_line_to(m_cairo, line.x2(), line.y2());
    }
    // All lines form one path stroked once, so a translucent colour does not darken where they
    // cross.
    setColour(colour);
    cairo_set_line_width(m_cairo, width);
    cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(m_cairo);
}

void PdfCanvas::strokeRect(const QRectF& rect, const QColor& colour, qreal width)
{
    cairo_rectangle(m_cairo, rect.x(), rect.y(), rect.width(), rect.height());
    setColour(colour);
    cairo_set_line_width(m_cairo, width);
    // Mitred joins keep the corners square; with a width of 1 the outline reaches 0.5 beyond the
    // rectangle.
    cairo_set_line_join(m_cairo, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(m_cairo);
}

void PdfCanvas::showGlyphs(cairo_font_face_t* face, qreal pointSize, const QColor& colour,
                           const std::vector<cairo_glyph_t>& glyphs, const QByteArray& utf8,
                           const std::vector<cairo_text_cluster_t>& clusters)
{
    if (glyphs.empty())
        return;
    setFont(face, pointSize, colour);
    // The clusters' byte and glyph counts must add up to the sizes of `utf8` and `glyphs`, or
    // cairo sets an error that the next check() throws. Flags of 0 mean that the glyphs follow the
    // order of the text.
    cairo_show_text_glyphs(m_cairo, utf8.constData(), int(utf8.size()), glyphs.data(), int(glyphs.size()),
                           clusters.data(), int(clusters.size()), cairo_text_cluster_flags_t(0));
}

void PdfCanvas::showGlyphs(cairo_font_face_t* face, qreal pointSize, const QColor& colour,
                           const std::vector<cairo_glyph_t>& glyphs)
{
    if (glyphs.empty())
        return;
    setFont(face, pointSize, colour);
    cairo_show_glyphs(m_cairo, glyphs.data(), int(glyphs.size()));
}

PdfCanvas::Part PdfCanvas::drawPart(const std::function<void()>& draw)
{
    if (m_inPart)
        throw std::logic_error("A part of a PDF page is already being drawn.");
    // A group keeps the state (the margins' translation, the font options) and records what is drawn
    // in it; on a PDF surface it is a recording that cairo writes as a form XObject.
    cairo_push_group(m_cairo);
    m_inPart = true;
    try {
        draw();
    } catch (...) {
        m_inPart = false;
        // The group is popped even on failure, which brings back the page as the target and the
        // state from before the push; the recording is dropped.
        cairo_pattern_destroy(cairo_pop_group(m_cairo));
        throw;
    }
    m_inPart = false;
    Part part;
    // cairo_pop_group hands over a reference; the shared pointer releases it when the last copy of
    // the Part is gone.
    part.m_pattern.reset(cairo_pop_group(m_cairo), cairo_pattern_destroy);
    check("draw a part of a page");
    if (cairo_pattern_status(part.m_pattern.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("The PDF writer could not draw a part of a page: ") +
                                 cairo_status_to_string(cairo_pattern_status(part.m_pattern.get())));
    return part;
}

void PdfCanvas::showPart(const Part& part)
{
    if (part.isNull())
        return;
    // The same recording every time: the file holds it once, however many pages show it.
    cairo_set_source(m_cairo, part.m_pattern.get());
    // The pattern carries the placement it was recorded with, so painting needs no position. The
    // source stays set to it afterwards, which is harmless because the fill, stroke and glyph
    // methods set their own colour first.
    cairo_paint(m_cairo);
}

void PdfCanvas::newPage()
{
    if (m_inPart)
        throw std::logic_error("A page ended while a part of it was being drawn.");
    cairo_show_page(m_cairo);
    check("add a page");
}

QByteArray PdfCanvas::finish()
{
    if (m_inPart)
        throw std::logic_error("The document ended while a part of a page was being drawn.");
    // The last page is emitted here, so newPage() belongs between pages only: calling it just
    // before finish() adds a blank page. Finishing the surface writes the rest of the file into
    // m_bytes.
    if (!m_finished) {
        cairo_show_page(m_cairo);
        cairo_surface_finish(m_surface);
        m_finished = true;
        check("finish the document");
    }
    if (m_bytes.isEmpty())
        throw std::runtime_error("The PDF writer produced no bytes.");
    // The bytes are moved out, so they can be had once: a second call finds m_bytes empty and
    // throws.
    return std::exchange(m_bytes, QByteArray());
}
