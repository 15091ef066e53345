#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include <memory>

// The faces every PDF document is set in, all from the application's resources: Noto Sans Regular
// and Bold, and for the letters Noto Sans lacks, the Noto Sans faces of the scripts of India
// (Devanagari, Bengali, Gurmukhi, Gujarati, Oriya, Tamil, Telugu, Kannada, Malayalam) in the same two
// weights. No other face is ever used: a letter that none of them has shows as Noto Sans's empty box,
// whatever fonts the machine has. The font files are read anew at each load; a file that is missing or
// that Qt cannot read is an error.
class PdfFonts {
public:
    // Reads the regular and then the bold face, then the script faces; throws std::runtime_error
    // naming the file that could not be loaded.
    static PdfFonts load();

    // The regular or bold face at `pointSize`. Such a font never falls back to another face by itself.
    QFont regular(qreal pointSize) const;
    QFont bold(qreal pointSize) const;

    // For text set in `font` (one of regular() and bold()): the runs of letters its face lacks, each in
    // the first script face of the same weight and size that has them, as the formats of a QTextLayout.
    // A combining mark or a joiner stays in the face of the letter before it. Empty when the face has
    // every letter of `text`.
    QList<QTextLayout::FormatRange> fallbackFormats(const QString& text, const QFont& font) const;

    // The script faces' families, in the order in which they are tried.
    const QStringList& scriptFamilies() const { return m_scriptFamilies; }

    static constexpr const char* kRegularPath = ":/fonts/NotoSans-Regular.ttf";
    static constexpr const char* kBoldPath = ":/fonts/NotoSans-Bold.ttf";
    // The scripts of the fallback faces, in fallback order; each has ":/fonts/NotoSans<Script>-Regular.ttf"
    // and "-Bold.ttf".
    static const QStringList& scripts();

private:
    struct Coverage;

    PdfFonts(QString regularFamily, QString boldFamily, QStringList scriptFamilies,
             std::shared_ptr<const Coverage> coverage);
    static QFont face(const QString& family, bool bold, qreal pointSize);

    QString m_regularFamily;
    QString m_boldFamily;
    QStringList m_scriptFamilies;
    std::shared_ptr<const Coverage> m_coverage;
};
