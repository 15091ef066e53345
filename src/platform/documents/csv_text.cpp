/*
 * Turns records into CSV bytes: encode() places the separators between fields and records, and
 * field() quotes what needs it.
 */
#include "platform/documents/csv_text.h"

namespace CsvText {

QString field(const QString& text)
{
    if (!needsQuotes(text))
        return text;
    QString inner = text;
    // Inner quotes are doubled before the outer ones are added, which must stay single: a"b
    // becomes "a""b".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QByteArray encode(const QList<QStringList>& records)
{
    QString text;
    for (qsizetype r = 0; r < records.size(); ++r) {
        if (r > 0)
            text += QStringLiteral("\r\n");
        const QStringList& record = records[r];
        for (qsizetype f = 0; f < record.size(); ++f) {
            if (f > 0)
                text += QLatin1Char(',');
            text += field(record[f]);
        }
    }
    return text.toUtf8();
}

} // namespace CsvText
