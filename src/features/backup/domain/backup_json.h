#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

// Text forms shared by the files of the account backup.

// A moment as ISO-8601 in UTC: "2025-04-03T09:05:07.123Z" (milliseconds always, a closing Z), with
// three more digits for the `microseconds` beyond the milliseconds when they are not 0:
// "2025-04-03T09:05:07.123456Z".
QString backupTimestampText(const QDateTime& moment, int microseconds = 0);

// A JSON value as the backup writes it: UTF-8, two-space indentation with every member and element
// on a line of its own, ": " after each key, {} and [] for empty containers, non-ASCII characters as
// they are, no line end after the last brace.
QByteArray backupJsonBytes(const nlohmann::ordered_json& value);

// The SHA-256 digest of `bytes` as 64 lowercase hexadecimal digits.
QString sha256Hex(const QByteArray& bytes);
