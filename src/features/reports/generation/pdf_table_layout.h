#pragma once

#include "features/reports/generation/pdf_glyph_runs.h"
#include "features/reports/generation/pdf_text_block.h"
#include "platform/documents/pdf_canvas.h"

#include <QLineF>
#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

class PdfFonts;

// A bordered table laid out over pages: column widths, row heights and where the pages break. Rows
// break between one another; a row taller than a whole page continues on the next page line by line.
// The header row is repeated at the top of every page.
//
// Columns share the width in proportion to their widest texts, but none is narrower than its widest
// word (an amount is one word) while another column has room to give up; only when the widest words
// of all columns together do not fit are the columns with the widest words narrowed, alike, and
// their words broken.
//
// It is laid out in steps, so that a table of tens of thousands of rows can be made a part at a time:
// measureRows for every row, then layOut, then paintPage for every page. No text stays laid out for
// the whole table: every distinct text is measured once, a row whose texts each fit on one line gets
// its height from those widths alone, and cell texts are set when their page is painted (the same
// texts are kept for the pages after, up to a bound).
class PdfTableLayout {
public:
    struct Style {
        PdfFont headerFont;
        PdfFont bodyFont;
        qreal padding = 5;
        qreal lineWidth = 0.5;
    };

    // One row's share of a page. A row split over pages shows, for each cell, the lines
    // [firstLine, endLine) there; a whole row has both lists empty.
    struct Slice {
        int row = 0;
        QList<int> firstLine;
        QList<int> endLine;
        qreal height = 0;

        bool wholeRow() const { return firstLine.isEmpty(); }
    };

    // `rows` must stay unchanged while the table lives.
    PdfTableLayout(const PdfFonts& fonts, const QStringList& headers, const QList<QStringList>& rows,
                   const Style& style);
    ~PdfTableLayout();
    PdfTableLayout(const PdfTableLayout&) = delete;
    PdfTableLayout& operator=(const PdfTableLayout&) = delete;

    // Measures rows [first, end) for the column widths; each row once, before layOut.
    void measureRows(qsizetype first, qsizetype end);
    // Sets the columns across `width`, works out the rows' heights and breaks pages so that each page
    // holds at most `pageHeight` of table (header row included).
    void layOut(qreal width, qreal pageHeight);

    const QList<qreal>& columnWidths() const { return m_widths; }
    // The header row's height, repeated at the top of every page.
    qreal headerHeight() const { return m_headerHeight; }
    // At least one page once laid out, also for a table without rows.
    const QList<QList<Slice>>& pages() const { return m_pages; }

    // Paints the header row and the page's slices from `top`: the header's fill and texts, then every
    // text of the page at once, then the grid. The header row, and the grid of pages whose rows are as
    // high as those of the page before or after, are parts of the document (PdfCanvas::Part), each
    // drawn once for the pages that show it.
    void paintPage(PdfCanvas& canvas, int page, qreal top);

    // Widths for columns of `natural` widths over `total`, none below its `minimum` while another
    // column is above its own.
    static QList<qreal> distribute(const QList<qreal>& natural, const QList<qreal>& minimum, qreal total);

private:
    class Measures;
    class CellTexts;

    // The number of the cell's text among the body's distinct texts.
    int cellTextId(int row, qsizetype column) const;
    qreal rowHeight(int row) const;
    std::vector<PdfTextBlock> rowBlocks(int row) const;
    void paginate(qreal pageHeight);
    // Adds the cell's text (its lines on this slice) to the page's glyphs.
    void placeCell(const PdfTextBlock& block, int column, qreal x, const Slice& slice, qreal top);
    void paintHeader(PdfCanvas& canvas, qreal top, qreal width);
    // The grid of rows between `rowLines` (the top of the table, the lines between rows, its bottom).
    void paintGrid(PdfCanvas& canvas, const QList<qreal>& rowLines, qreal width);
    // Whether the rows of page `other` are as high as those of `page`, one by one.
    bool sameGrid(int page, int other) const;

    const PdfFonts& m_fonts;
    const QList<QStringList>& m_rows;
    Style m_style;
    std::unique_ptr<Measures> m_headerMeasures;
    std::unique_ptr<Measures> m_bodyMeasures;
    std::unique_ptr<CellTexts> m_cellTexts;
    // By row and column, the number of each measured cell's text; -1 for a cell not measured.
    std::vector<int> m_cellTextIds;
    QStringList m_headers;
    QList<qreal> m_natural;
    QList<qreal> m_minimum;
    QList<qreal> m_widths;
    std::vector<PdfTextBlock> m_header;
    qreal m_headerHeight = 0;
    QList<QList<Slice>> m_pages;
    // What one page gathers before it is drawn; kept for the room of their lists.
    PdfGlyphRuns m_glyphs;
    QList<QLineF> m_grid;
    PdfCanvas::Part m_headerPart;
    qreal m_headerPartTop = 0;
    PdfCanvas::Part m_gridPart;
    QList<qreal> m_gridPartLines;
};
