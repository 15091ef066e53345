#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QString>

#include <memory>

class PdfFonts;
class PdfGlyphRuns;
class QPaintDevice;
class QPainter;
class QTextLayout;

// A text laid out in one of the document faces at a fixed width, wrapping at word boundaries (inside a
// word only when the word alone is too wide). Letters the face lacks are set in the bundled script face
// that has them. Line feeds in the text start new lines. Measured for the paint device it will be
// drawn on.
class PdfTextBlock {
public:
    PdfTextBlock(const PdfFonts& fonts, const QString& text, const QFont& font, qreal width, const QPaintDevice* device,
                 Qt::Alignment alignment = Qt::AlignLeft);
    ~PdfTextBlock();
    PdfTextBlock(PdfTextBlock&&) noexcept;
    PdfTextBlock& operator=(PdfTextBlock&&) noexcept;

    int lineCount() const;
    // The height of lines [first, end).
    qreal height(int first, int end) const;
    qreal height() const { return height(0, lineCount()); }

    // Adds the glyphs of lines [first, end) to `runs`, with the top of the first line at `topLeft`.
    void place(PdfGlyphRuns& runs, QPointF topLeft, int first, int end) const;
    void place(PdfGlyphRuns& runs, QPointF topLeft) const { place(runs, topLeft, 0, lineCount()); }
    // Draws lines [first, end) with the top of the first at `topLeft`, in the painter's pen.
    void draw(QPainter& painter, QPointF topLeft, int first, int end) const;
    void draw(QPainter& painter, QPointF topLeft) const { draw(painter, topLeft, 0, lineCount()); }

    // The text as laid out, its lines at their places.
    const QTextLayout& layout() const { return *m_layout; }

    // The width of the text set on one line (its widest line when it holds line feeds).
    static qreal naturalWidth(const PdfFonts& fonts, const QString& text, const QFont& font,
                              const QPaintDevice* device);

private:
    std::unique_ptr<QTextLayout> m_layout;
    // Each line's glyphs, taken from the layout when the block is first placed.
    mutable QList<QList<QGlyphRun>> m_lineGlyphs;
};
