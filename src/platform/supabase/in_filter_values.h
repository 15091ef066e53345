#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The value of an `in` filter as the data interface reads it: in.(a,b,"c,d"), with an item quoted
// where it holds characters the interface reserves; and its length once encoded into a URL, which
// decides whether a read fits in one request.

QString inFilterValue(const QStringList& values);
// The length of the encoded inFilterValue(values), counted without writing it out: a list of tens
// of thousands of ids is long to write.
int encodedInFilterLength(const QStringList& values);
// Splits the items so that each part's in.(...) value, once encoded, is at most `maxEncodedLength`
// bytes long (an item longer than that alone forms a part). The items keep their order.
std::vector<QStringList> splitInValues(const QStringList& values, int maxEncodedLength);
