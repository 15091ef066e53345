#pragma once

#include <QFont>
#include <QString>

#include <stdexcept>

// A bundled font that could not be read or taken by the font database.
class PdfFontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The two faces of PDF documents, "assets/fonts/NotoSans-Regular.ttf" and "NotoSans-Bold.ttf" of the
// application's bundle. Every text names its face; no other font stands in for a missing glyph.
class PdfFonts {
public:
    // Reads both faces from the bundle (regular first, then bold) and makes them usable. A face whose
    // bytes were made usable before is not registered again. Throws PdfFontError.
    static PdfFonts load();

    QFont regular(qreal pointSize) const { return face(m_regularFamily, false, pointSize); }
    QFont bold(qreal pointSize) const { return face(m_boldFamily, true, pointSize); }

private:
    PdfFonts(QString regularFamily, QString boldFamily);
    static QFont face(const QString& family, bool bold, qreal pointSize);

    QString m_regularFamily;
    QString m_boldFamily;
};
