#include "platform/documents/pdf_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QTextCharFormat>

#include <stdexcept>
#include <vector>

namespace {

// A face as the font database knows it, and its own letters: which characters the file itself has,
// whatever faces Qt would substitute for a script the family lacks.
struct RegisteredFace {
    QString family;
    QRawFont letters;
};

// Registers the face's bytes with the font database once per distinct content. Registering the
// same bytes again on every document would add a database entry each time.
RegisteredFace registeredFace(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Could not read the font " + path.toStdString());
    const QByteArray data = file.readAll();
    if (data.isEmpty())
        throw std::runtime_error("The font " + path.toStdString() + " is empty");

    static QHash<QByteArray, RegisteredFace> faces;
    const auto known = faces.constFind(data);
    if (known != faces.constEnd())
        return *known;
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    const QRawFont letters(data, 12);
    if (names.isEmpty() || !letters.isValid())
        throw std::runtime_error("The font " + path.toStdString() + " could not be loaded");
    const RegisteredFace face{names.first(), letters};
    faces.insert(data, face);
    return face;
}

QString scriptFacePath(const QString& script, bool bold)
{
    return QStringLiteral(":/fonts/NotoSans%1-%2.ttf")
        .arg(script, bold ? QStringLiteral("Bold") : QStringLiteral("Regular"));
}

// Letters that shape together with the letter before them: a run must not end in front of them.
bool joinsPrevious(char32_t letter)
{
    switch (QChar::category(letter)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return letter == 0x200C || letter == 0x200D; // zero-width non-joiner and joiner
    }
}

} // namespace

// Which letters each face of one weight has: index 0 is Noto Sans, then the script faces in order.
struct PdfFonts::Coverage {
    struct Weight {
        std::vector<QRawFont> faces;

        bool has(size_t face, char32_t letter) const { return faces[face].supportsCharacter(uint(letter)); }

        // The face for `letter` after a letter set in face `previous`.
        size_t faceFor(char32_t letter, size_t previous) const
        {
            const bool inBase = has(0, letter);
            if (previous > 0 && (joinsPrevious(letter) || !inBase) && has(previous, letter))
                return previous;
            if (inBase)
                return 0;
            for (size_t face = 1; face < faces.size(); ++face) {
                if (has(face, letter))
                    return face;
            }
            return 0;
        }
    };
    Weight regular;
    Weight bold;
};

const QStringList& PdfFonts::scripts()
{
    static const QStringList names{
        QStringLiteral("Devanagari"), QStringLiteral("Bengali"), QStringLiteral("Gurmukhi"),
        QStringLiteral("Gujarati"),   QStringLiteral("Oriya"),   QStringLiteral("Tamil"),
        QStringLiteral("Telugu"),     QStringLiteral("Kannada"), QStringLiteral("Malayalam")};
    return names;
}

PdfFonts::PdfFonts(QString regularFamily, QString boldFamily, QStringList scriptFamilies,
                   std::shared_ptr<const Coverage> coverage)
    : m_regularFamily(std::move(regularFamily))
    , m_boldFamily(std::move(boldFamily))
    , m_scriptFamilies(std::move(scriptFamilies))
    , m_coverage(std::move(coverage))
{
}

PdfFonts PdfFonts::load()
{
    auto coverage = std::make_shared<Coverage>();
    const RegisteredFace regular = registeredFace(QString::fromLatin1(kRegularPath));
    const RegisteredFace bold = registeredFace(QString::fromLatin1(kBoldPath));
    coverage->regular.faces.push_back(regular.letters);
    coverage->bold.faces.push_back(bold.letters);
    QStringList scriptFamilies;
    for (const QString& script : scripts()) {
        const RegisteredFace scriptRegular = registeredFace(scriptFacePath(script, false));
        const RegisteredFace scriptBold = registeredFace(scriptFacePath(script, true));
        if (scriptBold.family != scriptRegular.family)
            throw std::runtime_error("The two faces of Noto Sans " + script.toStdString() + " differ in family");
        scriptFamilies.append(scriptRegular.family);
        coverage->regular.faces.push_back(scriptRegular.letters);
        coverage->bold.faces.push_back(scriptBold.letters);
    }
    return PdfFonts(regular.family, bold.family, std::move(scriptFamilies), std::move(coverage));
}

QFont PdfFonts::regular(qreal pointSize) const
{
    return face(m_regularFamily, false, pointSize);
}

QFont PdfFonts::bold(qreal pointSize) const
{
    return face(m_boldFamily, true, pointSize);
}

QFont PdfFonts::face(const QString& family, bool bold, qreal pointSize)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferMatch));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

QList<QTextLayout::FormatRange> PdfFonts::fallbackFormats(const QString& text, const QFont& font) const
{
    const bool bold = font.weight() >= QFont::DemiBold;
    const Coverage::Weight& weight = bold ? m_coverage->bold : m_coverage->regular;
    QList<QTextLayout::FormatRange> ranges;
    size_t current = 0;
    qsizetype runStart = 0;
    const auto closeRun = [&](qsizetype end) {
        if (current == 0 || end <= runStart)
            return;
        QTextLayout::FormatRange range;
        range.start = int(runStart);
        range.length = int(end - runStart);
        range.format.setFont(face(m_scriptFamilies[qsizetype(current) - 1], bold, font.pointSizeF()));
        ranges.append(range);
    };
    for (qsizetype at = 0; at < text.size();) {
        char32_t letter = text[at].unicode();
        qsizetype units = 1;
        if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            letter = QChar::surrogateToUcs4(text[at], text[at + 1]);
            units = 2;
        }
        // Plain Latin text never leaves Noto Sans.
        const size_t chosen = letter < 0x0300 && current == 0 ? 0 : weight.faceFor(letter, current);
        if (chosen != current) {
            closeRun(at);
            current = chosen;
            runStart = at;
        }
        at += units;
    }
    closeRun(text.size());
    return ranges;
}
