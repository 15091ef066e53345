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
    QStringList fontNames; // every font of the file, e.g. "NotoSans-Bold"
    bool allFontsEmbedded = false;
};

// Throws std::runtime_error when poppler cannot read the bytes. With `renderDpi`, each page is also
// drawn at that many dots per inch.
Document read(const QByteArray& bytes, int renderDpi = 0);

// The first word of `page` equal to `text`; an empty box when there is none.
QRectF wordBox(const PageContent& page, const QString& text);

} // namespace PdfInspection
