#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <stdexcept>

// ZIP archives in memory (libzip): written with every entry Deflate-compressed, read back into
// memory with bounds on what an untrusted archive may make us hold.
namespace ZipArchive {

struct Entry {
    QString path; // UTF-8 name inside the archive, "/" separated
    QByteArray bytes;
};

// The archive of `entries`, in this order; an empty array when libzip could not write it.
QByteArray write(const QList<Entry>& entries);

// An archive whose directory reads but whose content cannot be taken: an entry that does not
// decompress (or fails its CRC), or one that goes beyond the reading limits.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Limits {
    int maxEntries = 10000;
    qint64 maxEntryBytes = qint64(256) * 1024 * 1024;
    qint64 maxTotalBytes = qint64(512) * 1024 * 1024;
};

// Every file entry of the archive (directory entries, whose names end in "/", are left out), in the
// archive's order, uncompressed. None when the bytes are not a ZIP archive (empty input included)
// or two entries share a name. Throws ReadError as above.
std::optional<QList<Entry>> read(const QByteArray& bytes, const Limits& limits = {});

} // namespace ZipArchive
