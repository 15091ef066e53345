/*
 * Names, reads and registers the bundled font files. path() turns a script name and a weight into
 * a resource path, read() loads that file or throws, and registerScriptFacesWithQt() runs both for
 * each face and remembers the families it found.
 */
#include "platform/documents/bundled_fonts.h"

#include <QFile>
#include <QFontDatabase>

#include <stdexcept>

namespace BundledFonts {

// The order is shared: PdfFonts::load() pairs entry i with entry i of its own HarfBuzz script
// array, so a change here needs the same change there.
const QStringList& scripts()
{
    static const QStringList names{
        QStringLiteral("Devanagari"), QStringLiteral("Bengali"), QStringLiteral("Gurmukhi"),
        QStringLiteral("Gujarati"),   QStringLiteral("Oriya"),   QStringLiteral("Tamil"),
        QStringLiteral("Telugu"),     QStringLiteral("Kannada"), QStringLiteral("Malayalam")};
    return names;
}

QString path(const QString& script, Weight weight)
{
    return QStringLiteral(":/fonts/NotoSans%1-%2.ttf")
        .arg(script, weight == Weight::bold ? QStringLiteral("Bold") : QStringLiteral("Regular"));
}

QByteArray read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Could not read the font " + path.toStdString());
    QByteArray data = file.readAll();
    if (data.isEmpty())
        throw std::runtime_error("The font " + path.toStdString() + " is empty");
    return data;
}

QStringList registerScriptFacesWithQt()
{
    // Registering the same file again would add a second database entry each time.
    static QStringList families;
    if (!families.isEmpty())
        return families;
    QStringList found;
    // The empty name stands for Noto Sans itself, which is registered too but left out of the
    // result.
    for (const QString& script : QStringList{QString()} + scripts()) {
        QString family;
        for (const Weight weight : {Weight::regular, Weight::bold}) {
            const QString file = path(script, weight);
            const int id = QFontDatabase::addApplicationFontFromData(read(file));
            const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (names.isEmpty())
                throw std::runtime_error("The font " + file.toStdString() + " could not be registered");
            family = names.first();
        }
        if (!script.isEmpty())
            found.append(family);
    }
    // Set only once all faces are registered, so a call that threw leaves no partial list behind.
    families = found;
    return families;
}

} // namespace BundledFonts
