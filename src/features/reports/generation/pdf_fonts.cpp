/*
 * Loads the two bundled faces and builds the fonts of PDF text from them. load() gets a family
 * name for each face from familyOf(), which registers the bytes with Qt's font database, and
 * face() later makes a font of the wanted size from such a name. The font database needs a running
 * QGuiApplication.
 */
#include "features/reports/generation/pdf_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>

namespace {

// The family of one bundled face, registering its bytes with the font database the first time they
// are seen (registering the same bytes again would only add copies).
QString familyOf(const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw PdfFontError(QStringLiteral("Cannot read the font %1.").arg(resource).toStdString());
    const QByteArray bytes = file.readAll();
    // Keyed by the bytes, not the path, and filled only after a success, so a face that failed to
    // load is tried again at the next call.
    static QHash<QByteArray, QString> families;
    if (const auto known = families.constFind(bytes); known != families.constEnd())
        return *known;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    // A negative id means that the database refused the bytes, so there are no families to ask
    // for.
    const QStringList found = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (found.isEmpty())
        throw PdfFontError(QStringLiteral("The font %1 could not be loaded.").arg(resource).toStdString());
    families.insert(bytes, found.front());
    return found.front();
}

} // namespace

PdfFonts::PdfFonts(QString regularFamily, QString boldFamily)
    : m_regularFamily(std::move(regularFamily))
    , m_boldFamily(std::move(boldFamily))
{
}

PdfFonts PdfFonts::load()
{
    // Two statements fix the order, regular before bold; as arguments of one call they could be
    // evaluated in either order.
    QString regular = familyOf(QStringLiteral(":/fonts/NotoSans-Regular.ttf"));
    QString bold = familyOf(QStringLiteral(":/fonts/NotoSans-Bold.ttf"));
    return PdfFonts(std::move(regular), std::move(bold));
}

QFont PdfFonts::face(const QString& family, bool bold, qreal pointSize)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(false);
    font.setStyleStrategy(QFont::NoFontMerging);
    // Hinting fits glyphs to a pixel grid, which a PDF page shown at any scale does not have.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
