#include "platform/supabase/url_query.h"

QByteArray percentEncoded(const QString& text, const QByteArray& keep)
{
    return QUrl::toPercentEncoding(text, keep);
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
