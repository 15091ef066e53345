#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <utility>
#include <vector>

// Query parameters in the order they are sent; names and values are plain (not yet encoded) text.
using QueryParameters = std::vector<std::pair<QString, QString>>;

// Percent-encodes every byte of the UTF-8 text except the unreserved characters and `keep`.
QByteArray percentEncoded(const QString& text, const QByteArray& keep = {});
// The length of percentEncoded(text, keep), counted without encoding.
qsizetype percentEncodedLength(const QString& text, const QByteArray& keep = {});

// The encoded query text name=value&... of the parameters.
QByteArray encodedQuery(const QueryParameters& parameters);

// `base` (trailing slashes ignored) followed by `path` and the encoded query, if any.
QUrl urlWithQuery(const QUrl& base, const QString& path, const QByteArray& encodedQuery);
