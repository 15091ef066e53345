#pragma once

#include <QFont>
#include <QString>

// The two faces every PDF document is set in: Noto Sans Regular and Bold from the application's
// resources. The font files are read anew at each load; a file that is missing or that Qt cannot
// read is an error. Fonts made here never fall back to another face for missing characters.
class PdfFonts {
public:
    // Reads the regular and then the bold face; throws std::runtime_error naming the file that
    // could not be loaded.
    static PdfFonts load();

    // The regular or bold face at `pointSize`.
    QFont regular(qreal pointSize) const;
    QFont bold(qreal pointSize) const;

    static constexpr const char* kRegularPath = ":/fonts/NotoSans-Regular.ttf";
    static constexpr const char* kBoldPath = ":/fonts/NotoSans-Bold.ttf";

private:
    PdfFonts(QString regularFamily, QString boldFamily);
    QFont face(const QString& family, bool bold, qreal pointSize) const;

    QString m_regularFamily;
    QString m_boldFamily;
};
