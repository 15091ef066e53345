#pragma once

#include "platform/documents/pdf_fonts.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One line of text shaped by HarfBuzz in the document faces at a size: its glyphs, and the clusters
// that map each group of glyphs back to the characters it shows (a conjunct, a ligature, a letter with
// its marks), which the PDF carries so that the text reads back as it was written.
class ShapedText {
public:
    struct Glyph {
        quint32 id = 0;
        int face = 0;
        qreal x = 0; // from the start of the text, in points
        qreal y = 0; // below the baseline, in points
    };
    struct Cluster {
        qsizetype start = 0; // the characters, in UTF-16 units of text()
        qsizetype end = 0;
        int utf8Start = 0; // the same characters in utf8()
        int utf8Length = 0;
        int firstGlyph = 0;
        int glyphCount = 0;
        qreal x = 0; // its pen position from the start of the text
        qreal advance = 0;
        bool space = false; // white space, where a line may break
    };

    // `text` is one line: line ends and tabs are the caller's to resolve.
    ShapedText(const PdfFonts& fonts, QString text, PdfFont font);

    const QString& text() const { return m_text; }
    const QByteArray& utf8() const { return m_utf8; }
    PdfFont font() const { return m_font; }
    const QList<Glyph>& glyphs() const { return m_glyphs; }
    const QList<Cluster>& clusters() const { return m_clusters; }
    // The advance of the whole text.
    qreal width() const { return m_width; }
    // The highest ascent and deepest descent of Noto Sans and the faces of clusters [first, end), in
    // points.
    qreal ascent(int first, int end) const { return extent(first, end, &PdfFace::ascender); }
    qreal descent(int first, int end) const { return extent(first, end, &PdfFace::descender); }
    // Whether a character fell to a face without it: glyph 0, drawn as an empty box.
    bool hasMissingGlyph() const { return m_missingGlyph; }
    // Whether every cluster is one glyph that its face's character map gives the cluster's one
    // character (PdfFace::showsOnly), so that the glyphs alone tell the text.
    bool glyphsTellText() const { return m_glyphsTellText; }

    // The face of the glyphs of cluster `index`.
    int clusterFace(int index) const { return m_glyphs.isEmpty() ? 0 : m_glyphs[m_clusters[index].firstGlyph].face; }
    const PdfFonts& fonts() const { return *m_fonts; }

private:
    void shapeRun(const PdfFonts::Run& run);
    bool glyphTellsCluster(const Cluster& cluster) const;
    qreal extent(int first, int end, qreal PdfFace::*metric) const;

    const PdfFonts* m_fonts;
    QString m_text;
    QByteArray m_utf8;
    PdfFont m_font;
    QList<Glyph> m_glyphs;
    QList<Cluster> m_clusters;
    qreal m_width = 0;
    bool m_missingGlyph = false;
    bool m_glyphsTellText = true;
};
