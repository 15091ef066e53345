#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// ZIP archives in memory (libzip): written with every entry Deflate-compressed, read back with
// bounds on what an untrusted archive may make us hold. The entries of a large archive can be
// compressed as their bytes are made and read back a piece at a time, so that neither side need hold
// them whole.
namespace ZipArchive {

struct Entry {
    QString path; // UTF-8 name inside the archive, "/" separated
    QByteArray bytes;
};

// An entry compressed ahead of writing: raw Deflate data (RFC 1951, as a ZIP entry holds it), with
// the CRC-32 and the length of the bytes it holds.
struct DeflatedEntry {
    QString path;
    QByteArray deflated;
    quint32 crc32 = 0;
    qint64 size = 0;
};

// Compresses one entry's bytes as they come (ISA-L, at its fastest level).
class Deflater {
public:
    explicit Deflater(QString path);
    ~Deflater();
    Deflater(Deflater&&) noexcept;
    Deflater& operator=(Deflater&&) noexcept;

    void add(QByteArrayView bytes);
    // The entry of everything added; the deflater is spent afterwards.
    DeflatedEntry finish();

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    DeflatedEntry m_entry;
};

// The entry of `bytes`, compressed.
DeflatedEntry deflated(QString path, QByteArrayView bytes);

// The archive of `entries`, in this order; an empty array when libzip could not write it.
QByteArray write(const QList<Entry>& entries);
// The same of entries compressed ahead, stored as they are; each one's data is freed as soon as it
// is in the archive.
QByteArray writeDeflated(std::vector<DeflatedEntry> entries);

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

// An archive read one file entry at a time, a piece at a time (directory entries, whose names end in
// "/", are left out). The limits hold for what is read through it; a limit passed throws ReadError.
class Reader {
public:
    // None when the bytes are not a ZIP archive (empty input included) or two entries share a name.
    // Throws ReadError when there are more entries than the limits allow.
    static std::optional<Reader> open(const QByteArray& bytes, const Limits& limits = {});
    ~Reader();
    Reader(Reader&&) noexcept;
    Reader& operator=(Reader&&) noexcept;

    // The file entries, in the archive's order.
    const QStringList& paths() const;
    // The uncompressed length the archive states for file entry `index` (its directory may lie; what
    // is read is bounded by the limits), at most the limit of an entry.
    qint64 statedSize(qsizetype index) const;
    // Starts reading file entry `index` from its beginning (the entry read before is left).
    void openEntry(qsizetype index);
    // The next piece of the entry being read, uncompressed (at most 64 KiB; valid until the next
    // call); empty at the entry's end. Throws ReadError.
    QByteArrayView readPiece();

private:
    struct State;
    explicit Reader(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// Every file entry of the archive, in the archive's order, uncompressed. None when the bytes are not
// a ZIP archive (empty input included) or two entries share a name. Throws ReadError as above.
std::optional<QList<Entry>> read(const QByteArray& bytes, const Limits& limits = {});

} // namespace ZipArchive
