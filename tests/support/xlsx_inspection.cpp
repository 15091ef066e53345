/*
 * Unpacks single XML entries of a zip archive held in memory and reads them into a Workbook.
 * read() makes one pass over each of four entries, and an entry that cannot be had arrives as
 * empty bytes, which simply leaves its part of the workbook empty. The lookups then resolve a
 * cell's stored value against the shared strings, and rows() turns the cell references back into a
 * grid.
 */
#include "support/xlsx_inspection.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

namespace XlsxInspection {

namespace {

QByteArray entryOf(const QByteArray& archive, const char* name)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes with the caller: libzip reads them in place, so the archive must
    // outlive the zip handle.
    zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    QByteArray content;
    if (zip) {
        if (zip_file_t* file = zip_fopen(zip, name, 0)) {
            char buffer[8192];
            // zip_fread gives 0 at the end and a negative number on failure; both end the loop,
            // keeping what was read so far.
            for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;)
                content.append(buffer, qsizetype(n));
            zip_fclose(file);
        }
        zip_close(zip);
    } else if (source) {
        // An opened archive owns its source and zip_close releases it; only when opening failed is
        // the source still ours to free.
        zip_source_free(source);
    }
    zip_error_fini(&error);
    return content;
}

// "AB12" as its column number from 1 (28) and its row (12); {0, 0} when it is no reference.
std::pair<int, int> place(const QString& ref)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]+)([0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(ref);
    if (!match.hasMatch())
        return {0, 0};
    int column = 0;
    // Base 26 with digits from 1 to 26 and no zero: "BC" goes 0, 2, then 2 * 26 + 3 = 55.
    for (const QChar letter : match.captured(1))
        column = column * 26 + (letter.unicode() - 'A' + 1);
    return {column, match.captured(2).toInt()};
}

} // namespace

// A text cell holds its text in place (an inline string) or points into the shared strings.
QString Workbook::text(const QString& ref) const
{
    // value() gives a default cell for an unknown reference and, unlike operator[], adds nothing
    // to the map.
    const Cell cell = cells.value(ref);
    if (cell.type == QLatin1String("inlineStr"))
        return cell.value;
    return cell.type == QLatin1String("s") ? sharedStrings.value(cell.value.toInt()) : QString();
}

QString Workbook::shown(const QString& ref) const
{
    const Cell cell = cells.value(ref);
    return cell.type == QLatin1String("s") ? sharedStrings.value(cell.value.toInt()) : cell.value;
}

QList<QStringList> Workbook::rows() const
{
    // Keyed by number because the references sort as text, which would put "A10" before "A2" and
    // "AA1" before "B1".
    QMap<int, QMap<int, QString>> byRow;
    for (auto cell = cells.constBegin(); cell != cells.constEnd(); ++cell) {
        const auto [column, row] = place(cell.key());
        if (row > 0)
            byRow[row][column] = shown(cell.key());
    }
    QList<QStringList> out;
    for (const QMap<int, QString>& row : byRow) {
        QStringList values;
        // Gaps are filled with empty strings so that positions match columns: cells in A and C
        // give three values. lastKey() is valid because a row enters the map only together with a
        // cell.
        for (int column = 1; column <= row.lastKey(); ++column)
            values.append(row.value(column));
        out.append(values);
    }
    return out;
}

Workbook read(const QByteArray& bytes)
{
    Workbook book;
    QXmlStreamReader workbook(entryOf(bytes, "xl/workbook.xml"));
    while (!workbook.atEnd()) {
        if (workbook.readNext() == QXmlStreamReader::StartElement && workbook.name() == QLatin1String("sheet"))
            book.sheetNames.append(workbook.attributes().value(QLatin1String("name")).toString());
    }
    QXmlStreamReader strings(entryOf(bytes, "xl/sharedStrings.xml"));
    while (!strings.atEnd()) {
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t"))
            book.sharedStrings.append(strings.readElementText());
    }
    QMap<QString, QString> formats;
    QXmlStreamReader styles(entryOf(bytes, "xl/styles.xml"));
    // Elements named xf also occur outside cellXfs, in the list of named styles; counting those
    // would shift the indexes that cells refer to.
    bool inCellXfs = false;
    while (!styles.atEnd()) {
        const auto token = styles.readNext();
        if (token == QXmlStreamReader::StartElement && styles.name() == QLatin1String("numFmt"))
            formats.insert(styles.attributes().value(QLatin1String("numFmtId")).toString(),
                           styles.attributes().value(QLatin1String("formatCode")).toString());
        if (token == QXmlStreamReader::StartElement && styles.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        if (token == QXmlStreamReader::EndElement && styles.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        // Appended in file order, so a cell's style number is an index into this list. A format id
        // with no numFmt entry of its own, such as a built-in one, gives an empty string.
        if (token == QXmlStreamReader::StartElement && inCellXfs && styles.name() == QLatin1String("xf"))
            book.styleFormats.append(formats.value(styles.attributes().value(QLatin1String("numFmtId")).toString()));
    }
    QXmlStreamReader sheet(entryOf(bytes, "xl/worksheets/sheet1.xml"));
    // Kept between elements, since the value comes as a later element nested in its cell and
    // carries no reference itself.
    QString ref;
    while (!sheet.atEnd()) {
        const auto token = sheet.readNext();
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value(QLatin1String("r")).toString();
            book.cells[ref] = {sheet.attributes().value(QLatin1String("t")).toString(), QString(),
                               sheet.attributes().value(QLatin1String("s")).toString()};
        } else if (sheet.name() == QLatin1String("v") || sheet.name() == QLatin1String("t")) {
            book.cells[ref].value = sheet.readElementText(); // <v>, or an inline string's <is><t>
        }
    }
    return book;
}

} // namespace XlsxInspection
