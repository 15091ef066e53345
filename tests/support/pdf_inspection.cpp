#include "support/pdf_inspection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>

#include <stdexcept>

#ifndef ULMORA_PDF_PROBE
#define ULMORA_PDF_PROBE "pdf_probe"
#endif

namespace PdfInspection {

Document read(const QByteArray& bytes, int renderDpi)
{
    // poppler runs in a process of its own (see tests/tools/pdf_probe.cpp).
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("could not write the PDF to a temporary file.");
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0")); // poppler's own
    probe.setProcessEnvironment(environment);
    QStringList arguments{file.fileName()};
    if (renderDpi > 0)
        arguments = QStringList{QStringLiteral("--render"), QString::number(renderDpi)} + arguments;
    probe.start(QStringLiteral(ULMORA_PDF_PROBE), arguments);
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        throw std::runtime_error("poppler could not read the PDF: " + probe.readAllStandardError().toStdString());
    const QJsonObject root = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();

    Document document;
    document.title = root.value(QStringLiteral("title")).toString();
    document.allFontsEmbedded = true;
    for (const QJsonValue& font : root.value(QStringLiteral("fonts")).toArray()) {
        document.fontNames.append(font[QStringLiteral("name")].toString());
        document.allFontsEmbedded = document.allFontsEmbedded && font[QStringLiteral("embedded")].toBool();
    }
    for (const QJsonValue& page : root.value(QStringLiteral("pages")).toArray()) {
        PageContent content;
        content.size = QSizeF(page[QStringLiteral("width")].toDouble(), page[QStringLiteral("height")].toDouble());
        content.text = page[QStringLiteral("text")].toString();
        for (const QJsonValue& word : page[QStringLiteral("words")].toArray()) {
            QList<QRectF> characters;
            for (const QJsonValue& character : word[QStringLiteral("chars")].toArray()) {
                const QJsonArray box = character.toArray();
                characters.append(QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble()));
            }
            content.words.append(
                Word{word[QStringLiteral("text")].toString(),
                     QRectF(word[QStringLiteral("x")].toDouble(), word[QStringLiteral("y")].toDouble(),
                            word[QStringLiteral("w")].toDouble(), word[QStringLiteral("h")].toDouble()),
                     characters});
        }
        if (page.toObject().contains(QStringLiteral("image")))
            content.image =
                QImage::fromData(QByteArray::fromBase64(page[QStringLiteral("image")].toString().toLatin1()), "PNG");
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
