#pragma once

#include "platform/documents/bundled_fonts.h"

#include <QList>
#include <QString>

#include <cairo.h>
#include <hb.h>

#include <memory>
#include <vector>

// One bundled face as documents use it: HarfBuzz shapes text in it, cairo draws and embeds it.
struct PdfFace {
    QString postScriptName;
    hb_font_t* shaping = nullptr; // at a scale of one unit per font unit
    cairo_font_face_t* drawing = nullptr;
    hb_set_t* letters = nullptr; // the characters its character map has
    qreal unitsPerEm = 1000;
    qreal ascender = 0;  // font units above the baseline
    qreal descender = 0; // font units below the baseline
    // A glyph that draws nothing and takes no room (that of a zero-width character), 0 when it has none.
    quint32 invisibleGlyph = 0;
    // By glyph: the one character its character map gives that glyph; 0 when none does, or several.
    std::vector<char32_t> glyphLetters;

    bool has(char32_t letter) const { return hb_set_has(letters, letter); }
    // Whether `glyph` is the glyph of `letter` and of no other character, so that a reader of the
    // document takes it for that character from the face alone.
    bool showsOnly(quint32 glyph, char32_t letter) const
    {
        return glyph < glyphLetters.size() && glyphLetters[glyph] == letter && letter != 0;
    }
};

// A document face at a size: the weight picks Noto Sans Regular or Bold, and with it the script
// faces of the same weight.
struct PdfFont {
    BundledFonts::Weight weight = BundledFonts::Weight::regular;
    qreal pointSize = 10;

    static PdfFont regular(qreal pointSize) { return {BundledFonts::Weight::regular, pointSize}; }
    static PdfFont bold(qreal pointSize) { return {BundledFonts::Weight::bold, pointSize}; }
    bool operator==(const PdfFont&) const = default;
};

// The faces every PDF document is set in, all from the application's resources (BundledFonts): Noto
// Sans, and the Noto Sans faces of the scripts of India for the text in those scripts. No other face is
// ever used, whatever fonts the machine has; a letter that none of them has is drawn as Noto Sans's
// empty box. The files are read anew at each load; faces of the same bytes are set up once per process.
class PdfFonts {
public:
    // A stretch of text set in one face and shaped as one script.
    struct Run {
        qsizetype start = 0; // in UTF-16 units
        qsizetype length = 0;
        int face = 0;
        hb_script_t script = HB_SCRIPT_LATIN;
    };

    // Reads the regular and bold faces, then the script faces; throws std::runtime_error naming the
    // file that could not be loaded.
    static PdfFonts load();

    // Face 0 is Noto Sans; faces 1 to 9 are those of BundledFonts::scripts(), in order.
    int faceCount() const;
    const PdfFace& face(int index, BundledFonts::Weight weight) const;

    // The text cut into runs by script, each in the face that has its letters: a script of India in its
    // own face, everything else in Noto Sans. Spaces, digits and signs that every script uses stay in
    // the run around them, marks and joiners always with the letter before; a letter its run's face
    // lacks goes to the first face that has it.
    QList<Run> runs(const QString& text, BundledFonts::Weight weight) const;

private:
    struct Faces;
    explicit PdfFonts(std::shared_ptr<const Faces> faces);

    std::shared_ptr<const Faces> m_faces;
};
