#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// What a test can read back from a PDF the program wrote (through poppler).
namespace PdfInspection {

struct Word {
    QString text;
    QRectF box; // in points, origin at the page's top left
};

struct Document {
    bool valid = false;
    QList<QSizeF> pageSizes;   // points
    QStringList pageTexts;     // each page's text in reading order
    QList<QList<Word>> words;  // each page's words with their places
    QStringList fontNames;     // names of the fonts used, as embedded
    bool allFontsEmbedded = false;

    int pageCount() const { return int(pageSizes.size()); }
    // The words of `page` whose text is exactly `text`.
    QList<Word> find(int page, const QString& text) const;
};

Document read(const QByteArray& pdf);

} // namespace PdfInspection
