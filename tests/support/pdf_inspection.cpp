#include "pdf_inspection.h"

#include <poppler-qt6.h>

namespace PdfInspection {

namespace {

// The font joins "fi" and "fl" into one glyph; text search should not depend on that.
QString withoutLigatures(QString text)
{
    text.replace(QChar(0xFB01), QStringLiteral("fi"));
    text.replace(QChar(0xFB02), QStringLiteral("fl"));
    return text;
}

} // namespace

QList<Word> Document::find(int page, const QString& text) const
{
    QList<Word> found;
    for (const Word& word : words.value(page)) {
        if (word.text == text)
            found.append(word);
    }
    return found;
}

Document read(const QByteArray& pdf)
{
    Document result;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document || document->isLocked())
        return result;
    result.valid = true;
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        result.pageSizes.append(page->pageSizeF());
        result.pageTexts.append(withoutLigatures(page->text(QRectF())));
        QList<Word> words;
        for (const std::unique_ptr<Poppler::TextBox>& box : page->textList())
            words.append({withoutLigatures(box->text()), box->boundingBox()});
        result.words.append(words);
    }
    result.allFontsEmbedded = true;
    const QList<Poppler::FontInfo> fonts = document->fonts();
    for (const Poppler::FontInfo& font : fonts) {
        result.fontNames.append(font.name());
        result.allFontsEmbedded = result.allFontsEmbedded && font.isEmbedded();
    }
    return result;
}

} // namespace PdfInspection
