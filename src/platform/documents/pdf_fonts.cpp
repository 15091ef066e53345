#include "platform/documents/pdf_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QTextCharFormat>

#include <stdexcept>
#include <vector>

namespace {

// Registers the face's bytes with the font database once per distinct content and returns its
// family. Registering the same bytes again on every document would add a database entry each time.
QString registeredFamily(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Could not read the font " + path.toStdString());
    const QByteArray data = file.readAll();
    if (data.isEmpty())
        throw std::runtime_error("The font " + path.toStdString() + " is empty");

    static QHash<QByteArray, QString> families;
    const auto known = families.constFind(data);
    if (known != families.constEnd())
        return *known;
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty())
        throw std::runtime_error("The font " + path.toStdString() + " could not be loaded");
    families.insert(data, names.first());
    return names.first();
}

QString scriptFacePath(const QString& script, bool bold)
{
    return QStringLiteral(":/fonts/NotoSans%1-%2.ttf").arg(script, bold ? QStringLiteral("Bold") : QStringLiteral("Regular"));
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
        std::vector<QFontMetricsF> faces;

        bool has(size_t face, char32_t letter) const { return faces[face].inFontUcs4(letter); }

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
    static const QStringList names{QStringLiteral("Devanagari"), QStringLiteral("Bengali"),  QStringLiteral("Gurmukhi"),
                                   QStringLiteral("Gujarati"),   QStringLiteral("Oriya"),    QStringLiteral("Tamil"),
                                   QStringLiteral("Telugu"),     QStringLiteral("Kannada"),  QStringLiteral("Malayalam")};
    return names;
}

PdfFonts::PdfFonts(QString regularFamily, QString boldFamily, QStringList scriptFamilies)
    : m_regularFamily(std::move(regularFamily))
    , m_boldFamily(std::move(boldFamily))
    , m_scriptFamilies(std::move(scriptFamilies))
{
    auto coverage = std::make_shared<Coverage>();
    for (const bool bold : {false, true}) {
        Coverage::Weight& weight = bold ? coverage->bold : coverage->regular;
        weight.faces.emplace_back(face(bold ? m_boldFamily : m_regularFamily, bold, 12));
        for (const QString& family : m_scriptFamilies)
            weight.faces.emplace_back(face(family, bold, 12));
    }
    m_coverage = std::move(coverage);
}

PdfFonts PdfFonts::load()
{
    QString regular = registeredFamily(QString::fromLatin1(kRegularPath));
    QString bold = registeredFamily(QString::fromLatin1(kBoldPath));
    QStringList scriptFamilies;
    for (const QString& script : scripts()) {
        const QString family = registeredFamily(scriptFacePath(script, false));
        if (registeredFamily(scriptFacePath(script, true)) != family)
            throw std::runtime_error("The two faces of Noto Sans " + script.toStdString() + " differ in family");
        scriptFamilies.append(family);
    }
    return PdfFonts(std::move(regular), std::move(bold), std::move(scriptFamilies));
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
