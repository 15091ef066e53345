#pragma once

#include "platform/documents/pdf_fonts.h"
#include "platform/documents/shaped_text.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

class PdfGlyphRuns;

// A text laid out in the document faces at a fixed width, wrapping at spaces (inside a word only when
// the word alone is too wide). Each run of letters is set in the bundled face that has them. Line ends
// in the text (LF, CR, CR LF, the Unicode line and paragraph separators) start new lines, except at its
// very start and end, where they would only add empty lines; tabs and other control characters are
// drawn as spaces.
class PdfTextBlock {
public:
    // What a table needs to know of a text before it has a width.
    struct Measure {
        qreal natural = 0;       // its widest line, unwrapped
        qreal widestWord = 0;    // its widest word: the narrowest width at which no word breaks
        qreal oneLineHeight = 0; // its height on one line; 0 when it has line ends of its own
    };

    PdfTextBlock(const PdfFonts& fonts, const QString& text, PdfFont font, qreal width,
                 Qt::Alignment alignment = Qt::AlignLeft);
    // The same text from its paragraphs shaped already (shape()).
    PdfTextBlock(std::vector<ShapedText> paragraphs, qreal width, Qt::Alignment alignment = Qt::AlignLeft);

    int lineCount() const { return int(m_lines.size()); }
    // The height of lines [first, end).
    qreal height(int first, int end) const;
    qreal height() const { return height(0, lineCount()); }
    // The characters of line `index`, as drawn.
    QString lineText(int index) const;
    // Whether a character is drawn as an empty box: no bundled face has it.
    bool hasMissingGlyph() const;

    // Adds the glyphs of lines [first, end) to `runs`, with the top of the first line at `topLeft`.
    void place(PdfGlyphRuns& runs, QPointF topLeft, int first, int end, const QColor& colour = Qt::black) const;
    void place(PdfGlyphRuns& runs, QPointF topLeft, const QColor& colour = Qt::black) const
    {
        place(runs, topLeft, 0, lineCount(), colour);
    }

    // Each of the text's paragraphs shaped, as a block sets them.
    static std::vector<ShapedText> shape(const PdfFonts& fonts, const QString& text, PdfFont font);
    static Measure measure(const std::vector<ShapedText>& paragraphs);
    static Measure measure(const PdfFonts& fonts, const QString& text, PdfFont font)
    {
        return measure(shape(fonts, text, font));
    }
    static qreal naturalWidth(const PdfFonts& fonts, const QString& text, PdfFont font)
    {
        return measure(fonts, text, font).natural;
    }
    // The text's lines as its own line ends make them, with tabs and control characters as spaces.
    static QStringList paragraphs(const QString& text);

private:
    struct Line {
        int paragraph = 0;
        int first = 0; // clusters [first, end) of the paragraph
        int end = 0;
        qreal x = 0;
        qreal y = 0;
        qreal ascent = 0;
        qreal height = 0;
    };

    std::vector<ShapedText> m_paragraphs;
    std::vector<Line> m_lines;
};
