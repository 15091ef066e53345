#include "support/pdf_inspection.h"

#include <poppler-qt6.h>

#include <memory>
#include <stdexcept>

namespace PdfInspection {

Document read(const QByteArray& bytes)
{
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(bytes);
    if (!pdf || pdf->isLocked())
        throw std::runtime_error("poppler could not read the PDF.");
    Document document;
    document.allFontsEmbedded = true;
    for (const Poppler::FontInfo& font : pdf->fonts()) {
        document.fontNames.append(font.name());
        document.allFontsEmbedded = document.allFontsEmbedded && font.isEmbedded();
    }
    for (int index = 0; index < pdf->numPages(); ++index) {
        std::unique_ptr<Poppler::Page> page = pdf->page(index);
        PageContent content;
        content.size = page->pageSizeF();
        content.text = page->text(QRectF());
        for (const std::unique_ptr<Poppler::TextBox>& box : page->textList())
            content.words.append(Word{box->text(), box->boundingBox()});
        document.pages.append(content);
    }
    return document;
}

QRectF wordBox(const PageContent& page, const QString& text)
{
    for (const Word& word : page.words) {
        if (word.text == text)
            return word.box;
    }
    return QRectF();
}

} // namespace PdfInspection
