#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// The CSV text of report and backup files: UTF-8 without a byte-order mark, fields separated by ",",
// records by CR LF with no line end after the last one.
namespace CsvText {

// Whether a field is written in double quotes: when it holds a comma, a line feed, a carriage return
// or a double quote, or begins or ends with a space. The same for a text and for its UTF-8 bytes.
template <typename Text>
bool needsQuotes(const Text& text)
{
    if (text.isEmpty())
        return false;
    if (text.front() == u' ' || text.back() == u' ')
        return true;
    for (const auto c : text) { // one pass: a backup writes millions of fields
        if (c == u',' || c == u'\n' || c == u'\r' || c == u'"')
            return true;
    }
    return false;
}

// One field as written: enclosed in double quotes (inner quotes doubled) when it needs them; else bare.
QString field(const QString& text);

// The records joined into the file's bytes.
QByteArray encode(const QList<QStringList>& records);

} // namespace CsvText
