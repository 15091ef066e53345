/*
 * Sets up the bundled faces for shaping and drawing, and cuts text into runs of one face and
 * script. loadedFace() gives the same font bytes to FreeType and HarfBuzz and keeps the result in
 * a table for the whole process. PdfFonts::load() gathers these faces into a regular and a bold
 * list with a map from script to index. runs() picks indexes through that map and the faces'
 * character sets, and face() turns an index back into a face. Since the table's entries are not
 * freed, the lists can hold plain pointers.
 */
#include "platform/documents/pdf_fonts.h"

#include <QHash>

#include <cairo-ft.h>
#include <ft2build.h>
#include <hb-ot.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <stdexcept>

namespace {

// A face set up from its file's bytes. Kept for the life of the process, with its bytes, which FreeType
// and HarfBuzz read in place: cairo may hold a face in its caches after the document that used it.
struct LoadedFace {
    QByteArray data;
    FT_Face freeType = nullptr;
    PdfFace face;
};

FT_Library freeTypeLibrary()
{
    // When the initialiser throws, the static stays unset and the next call tries again.
    static FT_Library library = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0)
            throw std::runtime_error("FreeType could not start");
        return created;
    }();
    return library;
}

const PdfFace& loadedFace(const QString& path)
{
    // The table is keyed by the bytes rather than the path, so the file is read even when its face
    // is already known.
    const QByteArray data = BundledFonts::read(path);
    static auto* const known = new QHash<QByteArray, LoadedFace*>();
    if (LoadedFace* face = known->value(data))
        return face->face;

    auto loaded = std::make_unique<LoadedFace>();
    loaded->data = data;
    const auto* bytes = reinterpret_cast<const FT_Byte*>(loaded->data.constData());
    if (FT_New_Memory_Face(freeTypeLibrary(), bytes, FT_Long(loaded->data.size()), 0, &loaded->freeType) != 0)
        throw std::runtime_error("The font " + path.toStdString() + " could not be loaded");
    PdfFace& face = loaded->face;
    const char* name = FT_Get_Postscript_Name(loaded->freeType);
    face.postScriptName = QString::fromLatin1(name ? name : "");

    // The blob borrows the bytes without copying or freeing them, so loaded->data must not change
    // from here on.
    hb_blob_t* blob = hb_blob_create(loaded->data.constData(), unsigned(loaded->data.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* shapingFace = hb_face_create(blob, 0);
    // The face holds its own reference to the blob, as the font later does to the face, so the
    // local ones can be released at once.
    hb_blob_destroy(blob);
    face.unitsPerEm = hb_face_get_upem(shapingFace);
    face.letters = hb_set_create();
    hb_face_collect_unicodes(shapingFace, face.letters);
    face.shaping = hb_font_create(shapingFace);
    hb_face_destroy(shapingFace);
    // With the scale equal to the units per em, HarfBuzz reports positions in font units: at 1000
    // units per em, an advance of 600 units comes back as 600.
    hb_font_set_scale(face.shaping, int(face.unitsPerEm), int(face.unitsPerEm));
    hb_position_t ascender = 0;
    hb_position_t descender = 0;
    hb_ot_metrics_get_position_with_fallback(face.shaping, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender);
    hb_ot_metrics_get_position_with_fallback(face.shaping, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descender);
    face.ascender = ascender;
    // HarfBuzz gives a descender below the baseline as negative; the field holds the distance, so
    // -200 becomes 200.
    face.descender = -descender;
    for (const hb_codepoint_t zeroWidth : {0x200Bu, 0x200Cu, 0x200Du, 0x2060u, 0xFEFFu}) {
        hb_codepoint_t glyph = 0;
        hb_glyph_extents_t extents{};
        // A candidate counts only if the face maps it to a real glyph with no advance and an empty
        // box; a glyph without extents passes as empty. The first match wins.
        if (hb_font_get_nominal_glyph(face.shaping, zeroWidth, &glyph) && glyph != 0 &&
            hb_font_get_glyph_h_advance(face.shaping, glyph) == 0 &&
            (!hb_font_get_glyph_extents(face.shaping, glyph, &extents) ||
             (extents.width == 0 && extents.height == 0))) {
            face.invisibleGlyph = glyph;
            break;
        }
    }
    face.glyphLetters.assign(hb_face_get_glyph_count(hb_font_get_face(face.shaping)), 0);
    // Remembers glyphs claimed by several characters. If three map to one glyph, the first stores
    // itself, the second resets the entry to 0, and this mark keeps the third from claiming it as
    // its own.
    std::vector<bool> sharedGlyph(face.glyphLetters.size(), false);
    for (hb_codepoint_t letter = HB_SET_VALUE_INVALID; hb_set_next(face.letters, &letter);) {
        hb_codepoint_t glyph = 0;
        if (!hb_font_get_nominal_glyph(face.shaping, letter, &glyph) || glyph >= face.glyphLetters.size())
            continue;
        if (face.glyphLetters[glyph] != 0 || sharedGlyph[glyph]) {
            sharedGlyph[glyph] = true;
            face.glyphLetters[glyph] = 0;
        } else {
            face.glyphLetters[glyph] = char32_t(letter);
        }
    }
    if (hb_set_is_empty(face.letters) || face.unitsPerEm <= 0)
        throw std::runtime_error("The font " + path.toStdString() + " has no characters");

    // Loaded without hinting, in line with the canvas's font options and the unrounded advances
    // used for shaping.
    face.drawing = cairo_ft_font_face_create_for_ft_face(loaded->freeType, FT_LOAD_NO_HINTING);
    if (cairo_font_face_status(face.drawing) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("The font " + path.toStdString() + " could not be set up for drawing");

    // From here the table owns the face and keeps it until the process ends.
    LoadedFace* kept = loaded.release();
    known->insert(data, kept);
    return kept->face;
}

// Letters that must stay in the run of the one before them: HarfBuzz shapes each run alone, so a
// mark cut off from its base could not be placed on it.
bool joinsPrevious(char32_t letter)
{
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), letter)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        return true;
    default:
        // zero-width non-joiner and joiner, variation selectors
        return letter == 0x200C || letter == 0x200D || (letter >= 0xFE00 && letter <= 0xFE0F);
    }
}

// Scripts that do not decide a run by themselves, such as that of spaces, digits and common
// punctuation.
bool sharedByScripts(hb_script_t script)
{
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// Reads one character and sets `units` to its length in UTF-16: the pair D83D DE00 gives U+1F600
// and 2. A surrogate without its partner is returned as it is with 1, so a loop adding `units`
// moves on even in broken text.
char32_t letterAt(const QString& text, qsizetype at, qsizetype* units)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text[at + 1]);
    }
    *units = 1;
    return c.unicode();
}

} // namespace

// Both lists have the same order, so one index names the same script in either weight.
struct PdfFonts::Faces {
    std::vector<const PdfFace*> regular;
    std::vector<const PdfFace*> bold;
    // The face of each script of India (by HarfBuzz script), for the faces' order see scripts().
    QHash<int, int> scriptFace;
};

PdfFonts::PdfFonts(std::shared_ptr<const Faces> faces)
    : m_faces(std::move(faces))
{
}

PdfFonts PdfFonts::load()
{
    using BundledFonts::Weight;
    auto faces = std::make_shared<Faces>();
    faces->regular.push_back(&loadedFace(BundledFonts::path(QString(), Weight::regular)));
    faces->bold.push_back(&loadedFace(BundledFonts::path(QString(), Weight::bold)));
    static const hb_script_t scriptCodes[] = {HB_SCRIPT_DEVANAGARI, HB_SCRIPT_BENGALI, HB_SCRIPT_GURMUKHI,
                                              HB_SCRIPT_GUJARATI,   HB_SCRIPT_ORIYA,   HB_SCRIPT_TAMIL,
                                              HB_SCRIPT_TELUGU,     HB_SCRIPT_KANNADA, HB_SCRIPT_MALAYALAM};
    const QStringList& scripts = BundledFonts::scripts();
    for (qsizetype i = 0; i < scripts.size(); ++i) {
        faces->regular.push_back(&loadedFace(BundledFonts::path(scripts[i], Weight::regular)));
        faces->bold.push_back(&loadedFace(BundledFonts::path(scripts[i], Weight::bold)));
        // Shifted by one because index 0 is Noto Sans: Devanagari, at position 0 of the scripts,
        // is face 1.
        faces->scriptFace.insert(int(scriptCodes[i]), int(i) + 1);
    }
    return PdfFonts(std::move(faces));
}

int PdfFonts::faceCount() const
{
    return int(m_faces->regular.size());
}

const PdfFace& PdfFonts::face(int index, BundledFonts::Weight weight) const
{
    // at() throws std::out_of_range for a bad index; a negative one turns into a huge size_t and
    // is caught too.
    return *(weight == BundledFonts::Weight::bold ? m_faces->bold : m_faces->regular).at(size_t(index));
}

QList<PdfFonts::Run> PdfFonts::runs(const QString& text, BundledFonts::Weight weight) const
{
    QList<Run> runs;
    if (text.isEmpty())
        return runs;
    // A shortcut for common text: if all units lie below U+0250, the whole text is one Latin run
    // in face 0, without asking whether the face has each letter.
    const bool latinOnly = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x0250; });
    if (latinOnly) {
        runs.append(Run{0, text.size(), 0, HB_SCRIPT_LATIN});
        return runs;
    }
    const std::vector<const PdfFace*>& faces = weight == BundledFonts::Weight::bold ? m_faces->bold : m_faces->regular;
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    const auto has = [&](int face, char32_t letter) { return faces[size_t(face)]->has(letter); };
    // The first script of its own after `from`, for the letters shared by scripts at the start.
    const auto nextScript = [&](qsizetype from) {
        for (qsizetype at = from; at < text.size();) {
            qsizetype units = 1;
            const hb_script_t script = hb_unicode_script(unicode, letterAt(text, at, &units));
            if (!sharedByScripts(script))
                return script;
            at += units;
        }
        // Nothing but shared characters up to the end, such as a plain number, counts as Latin.
        return HB_SCRIPT_LATIN;
    };

    for (qsizetype at = 0; at < text.size();) {
        qsizetype units = 1;
        const char32_t letter = letterAt(text, at, &units);
        // A mark lengthens the run even if its face lacks the mark; staying with the base comes
        // first.
        if (!runs.isEmpty() && joinsPrevious(letter)) {
            runs.last().length += units;
            at += units;
            continue;
        }
        hb_script_t script = hb_unicode_script(unicode, letter);
        // A bracket that opens a Tamil text looks ahead and becomes Tamil; one further on takes
        // the script of the run before it.
        if (sharedByScripts(script))
            script = runs.isEmpty() ? nextScript(at) : runs.last().script;
        // Scripts outside the map, such as Cyrillic, get 0, which is Noto Sans.
        const int preferred = m_faces->scriptFace.value(int(script), 0);
        int chosen = preferred;
        // When the script's own face lacks the letter, the last run's face is tried first, to
        // avoid a needless cut, and then all faces from 0 up. If none has it, `chosen` stays the
        // preferred face.
        if (!has(preferred, letter)) {
            if (!runs.isEmpty() && has(runs.last().face, letter)) {
                chosen = runs.last().face;
            } else {
                for (int face = 0; face < int(faces.size()); ++face) {
                    if (has(face, letter)) {
                        chosen = face;
                        break;
                    }
                }
            }
        }
        // Both must match, as a run is shaped as one script: Cyrillic after Latin starts a new run
        // even when both are in face 0.
        if (!runs.isEmpty() && runs.last().face == chosen && runs.last().script == script)
            runs.last().length += units;
        else
            runs.append(Run{at, units, chosen, script});
        at += units;
    }
    return runs;
}
