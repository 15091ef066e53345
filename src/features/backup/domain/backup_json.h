#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

// Text forms shared by the files of the account backup.

// A moment as ISO-8601 in UTC: "2025-04-03T09:05:07.123Z" (milliseconds always, a closing Z), with
// three more digits for the `microseconds` beyond the milliseconds when they are not 0:
// "2025-04-03T09:05:07.123456Z".
QString backupTimestampText(const QDateTime& moment, int microseconds = 0);

// A JSON value as the backup writes it: UTF-8, two-space indentation with every member and element
// on a line of its own, ": " after each key, {} and [] for empty containers, non-ASCII characters as
// they are, no line end after the last brace.
QByteArray backupJsonBytes(const nlohmann::ordered_json& value);

// The SHA-256 digest of bytes given a piece at a time. OpenSSL's, which uses the processor's SHA
// instructions where it has them: on a backup of a hundred megabytes, hashed once when it is written
// and once when it is checked, that is a second less than Qt's own.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(QByteArrayView bytes);
    // The digest of everything added, as 64 lowercase hexadecimal digits; call once.
    QString hex();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

// The SHA-256 digest of `bytes` as 64 lowercase hexadecimal digits.
QString sha256Hex(QByteArrayView bytes);
