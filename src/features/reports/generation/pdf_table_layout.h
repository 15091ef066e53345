#pragma once

#include "features/reports/generation/pdf_text_block.h"

#include <QFont>
#include <QList>
#include <QStringList>

#include <vector>

class PdfFonts;
class QPaintDevice;
class QPainter;

// A bordered table laid out over pages: column widths, row heights and where the pages break. Rows
// break between one another; a row taller than a whole page continues on the next page line by line.
// The header row is repeated at the top of every page.
class PdfTableLayout {
public:
    struct Style {
        QFont headerFont;
        QFont bodyFont;
        qreal padding = 5;
        qreal lineWidth = 0.5;
    };

    // One row's share of a page: for each cell the lines [firstLine, endLine) shown there.
    struct Slice {
        int row = 0;
        QList<int> firstLine;
        QList<int> endLine;
        qreal height = 0;
        bool wholeRow = true;
    };

    // Lays the table out at `width` in the document faces, breaking pages so that each page holds at
    // most `pageHeight` of table (header row included).
    PdfTableLayout(const PdfFonts& fonts, const QStringList& headers, const QList<QStringList>& rows,
                   const Style& style, qreal width, qreal pageHeight, const QPaintDevice* device);

    const QList<qreal>& columnWidths() const { return m_widths; }
    // At least one page, also for a table without rows.
    const QList<QList<Slice>>& pages() const { return m_pages; }

    // Paints the header row and the page's slices from `top`.
    void paintPage(QPainter& painter, int page, qreal top) const;

private:
    struct Cells {
        std::vector<PdfTextBlock> blocks;
        qreal height = 0;
    };

    Cells layOutRow(const QStringList& texts, const QFont& font, Qt::Alignment alignment) const;
    void computeWidths(const QStringList& headers, const QList<QStringList>& rows, qreal width);
    void paginate(qreal pageHeight);
    void paintRow(QPainter& painter, const Cells& cells, const Slice& slice, qreal top, bool header) const;

    const PdfFonts& m_fonts; // only while the table is laid out
    Style m_style;
    const QPaintDevice* m_device;
    QList<qreal> m_widths;
    Cells m_header;
    std::vector<Cells> m_rows;
    QList<QList<Slice>> m_pages;
};
