#include "platform/supabase/in_filter_values.h"

#include "platform/supabase/url_query.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// The ASCII characters that make an `in` item need quotes: the interface's punctuation and blanks.
constexpr std::array<bool, 128> kQuotedAscii = [] {
    std::array<bool, 128> quoted{};
    for (const char c : {',', '.', ':', '(', ')', '"', '\\', ' ', '\t', '\n', '\v', '\f', '\r'})
        quoted[static_cast<std::size_t>(c)] = true;
    return quoted;
}();

bool needsQuotes(const QString& item)
{
    if (item.isEmpty())
        return true;
    for (const QChar c : item) {
        const char16_t unit = c.unicode();
        if (unit < 0x80 ? kQuotedAscii[unit] : c.isSpace())
            return true;
    }
    return false;
}

QString inItem(const QString& item)
{
    if (!needsQuotes(item))
        return item;
    QString escaped = item;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Encoded length of a query value, as encodedQuery() writes it.
int encodedLength(const QString& value)
{
    return static_cast<int>(percentEncodedLength(value, "*(),"));
}

// Encoded length of one item of an `in` value, quotes and escapes included.
int encodedItemLength(const QString& item)
{
    return encodedLength(needsQuotes(item) ? inItem(item) : item);
}

} // namespace

QString inFilterValue(const QStringList& values)
{
    QStringList items;
    items.reserve(values.size());
    for (const QString& value : values)
        items << inItem(value);
    return QStringLiteral("in.(") + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

int encodedInFilterLength(const QStringList& values)
{
    int length = encodedLength(QStringLiteral("in.()"));
    for (const QString& value : values)
        length += encodedItemLength(value);
    return length + static_cast<int>(std::max<qsizetype>(values.size() - 1, 0)); // the commas
}

std::vector<QStringList> splitInValues(const QStringList& values, int maxEncodedLength)
{
    const int frame = encodedLength(QStringLiteral("in.()"));
    std::vector<QStringList> parts;
    QStringList part;
    int length = frame;
    for (const QString& value : values) {
        const int item = encodedItemLength(value);
        const int added = part.isEmpty() ? item : item + 1; // and its comma
        if (!part.isEmpty() && length + added > maxEncodedLength) {
            parts.push_back(part);
            part.clear();
            length = frame;
            length += item;
        } else {
            length += added;
        }
        part << value;
    }
    if (!part.isEmpty() || parts.empty())
        parts.push_back(part);
    return parts;
}
