#include "platform/documents/pdf_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>

#include <stdexcept>

namespace {

// Registers the face's bytes with the font database once per distinct content and returns its
// family. Registering the same bytes again on every document would add a database entry each time.
QString registeredFamily(const char* path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("Could not read the font ") + path);
    const QByteArray data = file.readAll();
    if (data.isEmpty())
        throw std::runtime_error(std::string("The font ") + path + " is empty");

    static QHash<QByteArray, QString> families;
    const auto known = families.constFind(data);
    if (known != families.constEnd())
        return *known;
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty())
        throw std::runtime_error(std::string("The font ") + path + " could not be loaded");
    families.insert(data, names.first());
    return names.first();
}

} // namespace

PdfFonts::PdfFonts(QString regularFamily, QString boldFamily)
    : m_regularFamily(std::move(regularFamily))
    , m_boldFamily(std::move(boldFamily))
{
}

PdfFonts PdfFonts::load()
{
    QString regular = registeredFamily(kRegularPath);
    QString bold = registeredFamily(kBoldPath);
    return PdfFonts(std::move(regular), std::move(bold));
}

QFont PdfFonts::regular(qreal pointSize) const
{
    return face(m_regularFamily, false, pointSize);
}

QFont PdfFonts::bold(qreal pointSize) const
{
    return face(m_boldFamily, true, pointSize);
}

QFont PdfFonts::face(const QString& family, bool bold, qreal pointSize) const
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferMatch));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}
