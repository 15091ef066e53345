#pragma once

#include <QFont>
#include <QPointF>
#include <QString>

#include <memory>

class PdfFonts;
class QPaintDevice;
class QPainter;
class QTextLayout;

// A text laid out in one of the document faces at a fixed width, wrapping at word boundaries (inside a
// word only when the word alone is too wide). Letters the face lacks are set in the bundled script face
// that has them. Line feeds in the text start new lines. Measured for the paint device it will be
// drawn on.
class PdfTextBlock {
public:
    PdfTextBlock(const PdfFonts& fonts, const QString& text, const QFont& font, qreal width,
                 const QPaintDevice* device, Qt::Alignment alignment = Qt::AlignLeft);
    ~PdfTextBlock();
    PdfTextBlock(PdfTextBlock&&) noexcept;
    PdfTextBlock& operator=(PdfTextBlock&&) noexcept;

    int lineCount() const;
    // The height of lines [first, end).
    qreal height(int first, int end) const;
    qreal height() const { return height(0, lineCount()); }

    // Draws lines [first, end) with the top of the first at `topLeft`.
    void draw(QPainter& painter, QPointF topLeft, int first, int end) const;
    void draw(QPainter& painter, QPointF topLeft) const { draw(painter, topLeft, 0, lineCount()); }

    // The width of the text set on one line (its widest line when it holds line feeds).
    static qreal naturalWidth(const PdfFonts& fonts, const QString& text, const QFont& font,
                              const QPaintDevice* device);

private:
    std::unique_ptr<QTextLayout> m_layout;
};
