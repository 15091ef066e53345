#include "support/pdf_inspection.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <map>
#include <memory>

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
    document.allFontsSubset = true;
    static const QRegularExpression subsetTag(QStringLiteral("^[A-Z]{6}\\+"));
    for (const QJsonValue& font : root.value(QStringLiteral("fonts")).toArray()) {
        const QString face = font[QStringLiteral("name")].toString().remove(subsetTag);
        if (!document.fontNames.contains(face))
            document.fontNames.append(face);
        document.allFontsEmbedded = document.allFontsEmbedded && font[QStringLiteral("embedded")].toBool();
        document.allFontsSubset = document.allFontsSubset && font[QStringLiteral("subset")].toBool();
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

namespace {

QByteArray inflated(const QByteArray& data)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw std::runtime_error("zlib could not start");
    QByteArray out;
    char chunk[1 << 16];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("a compressed stream of the PDF is damaged");
    return out;
}

// The objects of a PDF file as its writer lays them out: "N 0 obj <<dictionary>> [stream ... endstream]
// endobj", with no object streams.
struct PdfObjects {
    struct Object {
        QString dictionary;
        QByteArray stream; // inflated
        bool hasStream = false;
    };
    QHash<int, Object> objects;

    explicit PdfObjects(const QByteArray& bytes)
    {
        static const QRegularExpression start(QStringLiteral("(\\d+) 0 obj\\b"));
        const QString latin = QString::fromLatin1(bytes);
        QHash<int, qsizetype> streamData; // where each stream's bytes begin
        for (auto match = start.globalMatch(latin); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            const qsizetype begin = found.capturedEnd(0);
            const qsizetype streamAt = bytes.indexOf("stream", begin);
            const qsizetype endAt = bytes.indexOf("endobj", begin);
            Object object;
            object.hasStream = streamAt >= 0 && streamAt < endAt;
            object.dictionary = latin.mid(begin, (object.hasStream ? streamAt : endAt) - begin);
            if (object.hasStream) {
                qsizetype data = streamAt + 6;
                data += bytes[data] == '\r' ? 1 : 0;
                data += bytes[data] == '\n' ? 1 : 0;
                streamData.insert(found.captured(1).toInt(), data);
            }
            objects.insert(found.captured(1).toInt(), object);
            if (object.hasStream) // a stream's bytes may look like an object's start
                match =
                    start.globalMatch(latin, bytes.indexOf("endstream", streamData.value(found.captured(1).toInt())));
        }
        // A stream's length is written in its dictionary or in an object of its own.
        static const QRegularExpression length(QStringLiteral("/Length (\\d+)( 0 R)?"));
        for (auto at = streamData.constBegin(); at != streamData.constEnd(); ++at) {
            Object& object = objects[at.key()];
            const QRegularExpressionMatch found = length.match(object.dictionary);
            const qsizetype size = found.captured(2).isEmpty()
                                       ? found.captured(1).toLongLong()
                                       : objects.value(found.captured(1).toInt()).dictionary.trimmed().toLongLong();
            const QByteArray raw = bytes.mid(at.value(), size);
            object.stream = object.dictionary.contains(QLatin1String("/FlateDecode")) ? inflated(raw) : raw;
        }
    }

    // The object that `key` refers to in object `number`'s dictionary ("/Key N 0 R" or "/Key [N 0 R]").
    int reference(int number, const QString& key) const
    {
        const QRegularExpression ref(QRegularExpression::escape(key) + QStringLiteral("\\s*\\[?\\s*(\\d+) 0 R"));
        const QRegularExpressionMatch found = ref.match(objects.value(number).dictionary);
        return found.hasMatch() ? found.captured(1).toInt() : -1;
    }
};

// An embedded TrueType font and the glyphs of it that are its empty box.
class EmbeddedFont {
public:
    EmbeddedFont(const QByteArray& data, bool composite)
        : m_data(data)
        , m_composite(composite)
    {
        if (FT_Init_FreeType(&m_library) != 0 ||
            FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte*>(m_data.constData()), FT_Long(m_data.size()),
                               0, &m_face) != 0)
            throw std::runtime_error("an embedded font cannot be read");
        m_box = outline(0);
    }
    ~EmbeddedFont()
    {
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    EmbeddedFont(const EmbeddedFont&) = delete;
    EmbeddedFont& operator=(const EmbeddedFont&) = delete;

    int bytesPerCode() const { return m_composite ? 2 : 1; }

    // Whether the code draws glyph 0, or a glyph of the same outline as glyph 0.
    bool isBox(uint code) const
    {
        const uint glyph = m_composite ? code : glyphOfSimpleCode(code); // Identity: code = glyph
        return glyph == 0 || (!m_box.isEmpty() && outline(glyph) == m_box);
    }

private:
    // A simple font's code is a character of WinAnsiEncoding: Latin-1, but for 0x80 to 0x9F.
    static uint winAnsiCharacter(uint code)
    {
        static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
        return code >= 0x80 && code < 0xA0 ? uint(high[code - 0x80]) : code;
    }

    uint glyphOfSimpleCode(uint code) const
    {
        for (int map = 0; map < m_face->num_charmaps; ++map) {
            FT_Set_Charmap(m_face, m_face->charmaps[map]);
            for (const uint candidate : {code, 0xF000u + code, winAnsiCharacter(code)}) {
                if (const uint glyph = FT_Get_Char_Index(m_face, candidate))
                    return glyph;
            }
        }
        return 0;
    }

    QByteArray outline(uint glyph) const
    {
        if (FT_Load_Glyph(m_face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            return QByteArray();
        const FT_Outline& shape = m_face->glyph->outline;
        QByteArray points(reinterpret_cast<const char*>(shape.points), qsizetype(shape.n_points * sizeof(FT_Vector)));
        points.append(reinterpret_cast<const char*>(shape.contours), qsizetype(shape.n_contours * sizeof(short)));
        return points;
    }

    QByteArray m_data;
    bool m_composite;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    QByteArray m_box;
};

// The bytes of a literal string as written between its parentheses.
QByteArray literalString(const QByteArray& written)
{
    QByteArray bytes;
    for (qsizetype at = 0; at < written.size(); ++at) {
        if (written[at] != '\\' || at + 1 == written.size()) {
            bytes.append(written[at]);
            continue;
        }
        const char escaped = written[++at];
        if (escaped >= '0' && escaped <= '7') {
            int value = 0;
            int digits = 0;
            for (; digits < 3 && at < written.size() && written[at] >= '0' && written[at] <= '7'; ++digits)
                value = value * 8 + (written[at++] - '0');
            --at;
            bytes.append(char(value));
            continue;
        }
        static const QHash<char, char> named{{'n', '\n'}, {'r', '\r'}, {'t', '\t'}, {'b', '\b'}, {'f', '\f'}};
        bytes.append(named.value(escaped, escaped));
    }
    return bytes;
}

// The codes of shown string bytes in a font with `bytesPerCode` bytes a code.
QList<uint> codesOf(const QByteArray& bytes, int bytesPerCode)
{
    QList<uint> codes;
    for (qsizetype at = 0; at + bytesPerCode <= bytes.size(); at += bytesPerCode) {
        uint code = 0;
        for (int b = 0; b < bytesPerCode; ++b)
            code = code << 8 | uchar(bytes[at + b]);
        codes.append(code);
    }
    return codes;
}

} // namespace

int boxGlyphsShown(const QByteArray& bytes)
{
    const PdfObjects pdf(bytes);
    // Every font resource, by its name in the content streams ("/f-0-1").
    std::map<QString, std::unique_ptr<EmbeddedFont>> fonts;
    static const QRegularExpression fontResource(QStringLiteral("/(f-\\d+-\\d+) (\\d+) 0 R"));
    for (const PdfObjects::Object& object : pdf.objects) {
        for (auto match = fontResource.globalMatch(object.dictionary); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            if (fonts.count(found.captured(1)))
                continue;
            int font = found.captured(2).toInt();
            const bool composite = pdf.objects.value(font).dictionary.contains(QLatin1String("/Subtype /Type0"));
            if (composite)
                font = pdf.reference(font, QStringLiteral("/DescendantFonts"));
            const int file =
                pdf.reference(pdf.reference(font, QStringLiteral("/FontDescriptor")), QStringLiteral("/FontFile2"));
            if (file < 0)
                throw std::runtime_error("a font of the PDF is not an embedded TrueType font");
            fonts[found.captured(1)] = std::make_unique<EmbeddedFont>(pdf.objects.value(file).stream, composite);
        }
    }
    // Text operators: "/f-0-0 8 Tf" picks the font, "<hex> Tj" and "[<hex> n <hex>] TJ" show glyphs; the
    // hex strings of "/Span << /ActualText <...> >> BDC" are text, not glyphs, and cairo writes every
    // glyph string in hex.
    static const QRegularExpression token(
        QStringLiteral("/(f-\\d+-\\d+)\\s+[-\\d.]+\\s+Tf|<([0-9a-fA-F]*)>|\\b(TJ|Tj)\\b|\\b(BDC|EMC|BT|ET|Td|TD|Tm)\\b|"
                       "\\[|\\(((?:\\\\.|[^\\\\)])*)\\)"));
    int boxes = 0;
    for (const PdfObjects::Object& object : pdf.objects) {
        if (!object.hasStream || object.dictionary.contains(QLatin1String("/Length1")) ||
            object.stream.contains("begincmap"))
            continue;
        const EmbeddedFont* font = nullptr;
        QList<QByteArray> pending;
        for (auto match = token.globalMatch(QString::fromLatin1(object.stream)); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            if (!found.captured(1).isEmpty()) {
                const auto known = fonts.find(found.captured(1));
                font = known == fonts.end() ? nullptr : known->second.get();
            } else if (found.captured(0).startsWith(QLatin1Char('<'))) {
                pending.append(QByteArray::fromHex(found.captured(2).toLatin1()));
            } else if (found.captured(0).startsWith(QLatin1Char('('))) {
                pending.append(literalString(found.captured(5).toLatin1()));
            } else if (!found.captured(3).isEmpty()) {
                if (!font)
                    throw std::runtime_error("glyphs are shown in a font the PDF does not have");
                for (const QByteArray& shown : pending) {
                    for (const uint code : codesOf(shown, font->bytesPerCode()))
                        boxes += font->isBox(code) ? 1 : 0;
                }
                pending.clear();
            } else {
                pending.clear(); // a marked-content property, a move, or the start of a TJ array
            }
        }
    }
    return boxes;
}

} // namespace PdfInspection
