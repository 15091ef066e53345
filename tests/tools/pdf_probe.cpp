// Reads a PDF file with poppler and prints what the tests check of it as JSON:
//   {"title":..,"fonts":[{"name":..,"embedded":..,"subset":..}],"pages":[{"width":..,"height":..,"text":..,
//    "words":[{"text":..,"x":..,"y":..,"w":..,"h":..,"chars":[[x,y,w,h],..]}],"image":..}]}
// With --render DPI, each page's "image" is the page drawn at DPI dots per inch, as a PNG in base64.
// It runs as a process of its own, apart from the program's code: poppler's own classes share
// names with ours (`Page`), and one process holding both would mix them up.
#include <poppler-qt6.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <memory>

// Only the JSON goes to standard output, and messages go to standard error, so a caller can parse
// the output as it is. The exit code is 2 for wrong arguments or a file that cannot be opened, 1
// for a PDF that cannot be read, and 0 on success.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool render = argc == 4 && QByteArray(argv[1]) == "--render";
    if (argc != 2 && !render) {
        std::fprintf(stderr, "usage: pdf_probe [--render DPI] FILE.pdf\n");
        return 2;
    }
    const double dpi = render ? QByteArray(argv[2]).toDouble() : 0;
    // The file name comes last in both forms of the command, so one index serves them: argv[1]
    // without rendering, argv[3] with it.
    QFile file(QString::fromLocal8Bit(argv[argc - 1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(file.readAll());
    // A document that needs a password still loads, but locked, and its contents cannot be read,
    // so it counts as a failure like a null result.
    if (!pdf || pdf->isLocked()) {
        std::fprintf(stderr, "poppler could not read the PDF\n");
        return 1;
    }
    QJsonArray fonts;
    for (const Poppler::FontInfo& font : pdf->fonts())
        fonts.append(QJsonObject{{QStringLiteral("name"), font.name()},
                                 {QStringLiteral("embedded"), font.isEmbedded()},
                                 {QStringLiteral("subset"), font.isSubset()}});
    QJsonArray pages;
    for (int index = 0; index < pdf->numPages(); ++index) {
        std::unique_ptr<Poppler::Page> page = pdf->page(index);
        QJsonArray words;
        for (const std::unique_ptr<Poppler::TextBox>& box : page->textList()) {
            const QRectF r = box->boundingBox();
            QJsonArray characters;
            // One box per QChar of the word, in the same order, so entry c of "chars" belongs to
            // character c of "text".
            for (int c = 0; c < box->text().size(); ++c) {
                const QRectF character = box->charBoundingBox(c);
                characters.append(QJsonArray{character.x(), character.y(), character.width(), character.height()});
            }
            words.append(QJsonObject{{QStringLiteral("text"), box->text()},
                                     {QStringLiteral("x"), r.x()},
                                     {QStringLiteral("y"), r.y()},
                                     {QStringLiteral("w"), r.width()},
                                     {QStringLiteral("h"), r.height()},
                                     {QStringLiteral("chars"), characters}});
        }
        // The size is in points, 72 to the inch, whatever DPI was asked for; only the image
        // scales. A page 612 points wide drawn at 144 DPI is 612 / 72 * 144 = 1224 pixels wide.
        const QSizeF size = page->pageSizeF();
        // A null rectangle asks poppler for the text of the whole page.
        QJsonObject content{{QStringLiteral("width"), size.width()},
                            {QStringLiteral("height"), size.height()},
                            {QStringLiteral("text"), page->text(QRectF())},
                            {QStringLiteral("words"), words}};
        // Without rendering, the "image" key is left out altogether rather than written empty.
        if (render) {
            QByteArray png;
            QBuffer buffer(&png);
            // The buffer writes straight into png, which holds the encoded file once save returns;
            // base64 then makes the binary data fit a JSON string.
            buffer.open(QIODevice::WriteOnly);
            page->renderToImage(dpi, dpi).save(&buffer, "PNG");
            content.insert(QStringLiteral("image"), QString::fromLatin1(png.toBase64()));
        }
        pages.append(content);
    }
    const QByteArray out = QJsonDocument(QJsonObject{{QStringLiteral("title"), pdf->info(QStringLiteral("Title"))},
                                                     {QStringLiteral("fonts"), fonts},
                                                     {QStringLiteral("pages"), pages}})
                               .toJson(QJsonDocument::Compact);
    // Written by its length in one go, with no newline added after the JSON.
    std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stdout);
    return 0;
}
