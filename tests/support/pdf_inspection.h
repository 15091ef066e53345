#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// What a test reads back from a PDF file the program wrote (through poppler).
namespace PdfInspection {

struct Word {
    QString text;
    QRectF box;               // in points, from the page's top left
    QList<QRectF> characters; // the box of each character of `text`
};

struct PageContent {
    QSizeF size;  // points
    QString text; // the page's text in reading order
    QList<Word> words;
    QImage image; // the page as drawn, when asked for
};

struct Document {
    QString title; // the document information's Title
    QList<PageContent> pages;
    // The face of every font of the file, once (a face may be embedded as several subsets), without
    // the subset tag: e.g. "NotoSans-Bold".
    QStringList fontNames;
    bool allFontsEmbedded = false;
    bool allFontsSubset = false;
};

// Throws std::runtime_error when poppler cannot read the bytes. With `renderDpi`, each page is also
// drawn at that many dots per inch.
Document read(const QByteArray& bytes, int renderDpi = 0);

// The first word of `page` equal to `text`; an empty box when there is none.
QRectF wordBox(const PageContent& page, const QString& text);

// How many glyphs the file's pages draw as the empty box a face has for a character it lacks (its
// glyph 0, whatever number the embedded subset gives it): read from the text-showing operators of every
// content stream, each glyph looked up in the embedded font it is shown in.
int boxGlyphsShown(const QByteArray& bytes);

} // namespace PdfInspection
