#include "platform/documents/zip_archive.h"

#include <QSet>

#include <zip.h>

#include <cstdio>
#include <memory>

namespace ZipArchive {

namespace {

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;

struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

struct FileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using File = std::unique_ptr<zip_file_t, FileClose>;

// zlib's own default level. libzip's default is the best compression, which takes about half as long
// again on a large archive for a file smaller by less than 1%.
constexpr zip_uint32_t kDeflateLevel = 6;

// The bytes a written archive left in its buffer source.
QByteArray sourceBytes(zip_source_t* source)
{
    if (zip_source_open(source) < 0)
        return {};
    QByteArray bytes;
    if (zip_source_seek(source, 0, SEEK_END) == 0) {
        const zip_int64_t size = zip_source_tell(source);
        if (size > 0 && zip_source_seek(source, 0, SEEK_SET) == 0) {
            bytes.resize(qsizetype(size));
            if (zip_source_read(source, bytes.data(), zip_uint64_t(size)) != size)
                bytes.clear();
        }
    }
    zip_source_close(source);
    return bytes;
}

} // namespace

QByteArray write(const QList<Entry>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    Source target(zip_source_buffer_create(nullptr, 0, 0, &error));
    zip_error_fini(&error);
    if (!target)
        return {};
    // The archive takes a reference of its own and drops it on close; ours keeps the bytes.
    zip_source_keep(target.get());
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(target.get(), ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(target.get()); // the reference the failed open did not take
        return {};
    }
    // Entry bytes are read only at close: they must live until then.
    QList<QByteArray> contents;
    contents.reserve(entries.size());
    for (const Entry& entry : entries) {
        contents.append(entry.bytes);
        const QByteArray& data = contents.last();
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        if (!source) {
            zip_discard(archive);
            return {};
        }
        const zip_int64_t index =
            zip_file_add(archive, entry.path.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return {};
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel) < 0) {
            zip_discard(archive);
            return {};
        }
    }
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        return {};
    }
    return sourceBytes(target.get());
}

std::optional<QList<Entry>> read(const QByteArray& bytes, const Limits& limits)
{
    if (bytes.isEmpty())
        return std::nullopt;
    zip_error_t error;
    zip_error_init(&error);
    Source source(zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error));
    zip_error_fini(&error);
    if (!source)
        return std::nullopt;
    zip_error_init(&error);
    Archive archive(zip_open_from_source(source.get(), ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!archive)
        return std::nullopt; // the source stays ours and is freed
    source.release();        // now the archive's

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0)
        return std::nullopt;
    if (count > limits.maxEntries)
        throw ReadError("The archive has too many entries.");

    QList<Entry> entries;
    QSet<QString> names;
    qint64 total = 0;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* rawName = zip_get_name(archive.get(), zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        if (!rawName)
            throw ReadError("An entry of the archive has no readable name.");
        const QString name = QString::fromUtf8(rawName);
        if (names.contains(name))
            return std::nullopt;
        names.insert(name);
        if (name.endsWith(QLatin1Char('/')))
            continue;
        File file(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
        if (!file)
            throw ReadError("An entry of the archive cannot be opened.");
        Entry entry{name, {}};
        for (;;) {
            const zip_int64_t got = zip_fread(file.get(), chunk.data(), zip_uint64_t(chunk.size()));
            if (got < 0)
                throw ReadError("An entry of the archive cannot be decompressed.");
            if (got == 0)
                break;
            total += got;
            if (entry.bytes.size() + got > limits.maxEntryBytes || total > limits.maxTotalBytes)
                throw ReadError("The archive holds more data than can be read.");
            entry.bytes.append(chunk.constData(), qsizetype(got));
        }
        entries.append(std::move(entry));
    }
    return entries;
}

} // namespace ZipArchive
