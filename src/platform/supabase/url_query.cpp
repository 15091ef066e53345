#include "platform/supabase/url_query.h"

#include <array>

QByteArray percentEncoded(const QString& text, const QByteArray& keep)
{
    return QUrl::toPercentEncoding(text, keep);
}

namespace {

// Encoded length of each ASCII character: 1 for the characters percent-encoding leaves as they are
// (ALPHA / DIGIT / "-" / "." / "_" / "~"), 3 (%XX) for the others. A table, since the characters
// of ids alternate between digits and letters too irregularly for branches.
constexpr std::array<unsigned char, 128> kAsciiEncodedLength = [] {
    std::array<unsigned char, 128> lengths{};
    for (int c = 0; c < 128; ++c) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        lengths[static_cast<std::size_t>(c)] = unreserved ? 1 : 3;
    }
    return lengths;
}();

} // namespace

qsizetype percentEncodedLength(const QString& text, const QByteArray& keep)
{
    // Each UTF-8 byte that is encoded takes three characters (%XX). The UTF-8 conversion writes a
    // lone surrogate as "?", which is encoded too.
    qsizetype length = 0;
    const char16_t* const data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i];
        if (c < 0x80) {
            const unsigned char ascii = kAsciiEncodedLength[c];
            length += ascii == 3 && keep.contains(static_cast<char>(c)) ? 1 : ascii;
        } else if (c < 0x800) {
            length += 2 * 3;
        } else if (QChar::isLowSurrogate(c) ||
                   (QChar::isHighSurrogate(c) && (i + 1 == size || !QChar::isLowSurrogate(data[i + 1])))) {
            length += 3;
        } else if (!QChar::isHighSurrogate(c)) {
            length += 3 * 3;
        } else {
            length += 4 * 3; // a surrogate pair is one character of four bytes
            ++i;
        }
    }
    return length;
}

QByteArray encodedQuery(const QueryParameters& parameters)
{
    QByteArray query;
    for (const auto& [name, value] : parameters) {
        if (!query.isEmpty())
            query += '&';
        query += percentEncoded(name);
        query += '=';
        // Keeps PostgREST's punctuation readable; it means the same encoded or not.
        query += percentEncoded(value, "*(),");
    }
    return query;
}

QUrl urlWithQuery(const QUrl& base, const QString& path, const QByteArray& encodedQuery)
{
    QByteArray url = base.toEncoded(QUrl::FullyEncoded);
    while (url.endsWith('/'))
        url.chop(1);
    url += percentEncoded(path, "/");
    if (!encodedQuery.isEmpty())
        url += '?' + encodedQuery;
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}
