/*
 * Writes ZIP archives in memory from Deflate-compressed entries and reads archives back piece by
 * piece. For writing, each entry becomes a libzip source whose data is pulled when the archive is
 * closed, and the result is then read from a buffer source that outlives the archive. For reading,
 * a Reader keeps the input, the open archive and the one entry being read: openEntry() chooses
 * whether ISA-L or libzip decompresses it, and readPiece() is called until it returns an empty
 * piece. Failed writing gives an empty array, while entry content that cannot be read throws
 * ReadError.
 */
#include "platform/documents/zip_archive.h"

#include <QSet>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ZipArchive {

namespace {

// Drops one reference; the source itself goes with its last one.
struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;

// Discarding closes an archive without writing anything, which suits one opened for reading.
struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

struct FileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using File = std::unique_ptr<zip_file_t, FileClose>;

// The bytes a written archive left in its buffer source.
QByteArray sourceBytes(zip_source_t* source)
{
    if (zip_source_open(source) < 0)
        return {};
    QByteArray bytes;
    // The position at the end of the source is its size.
    if (zip_source_seek(source, 0, SEEK_END) == 0) {
        const zip_int64_t size = zip_source_tell(source);
        if (size > 0 && zip_source_seek(source, 0, SEEK_SET) == 0) {
            bytes.resize(qsizetype(size));
            // A short read gives nothing at all, so that a cut archive is not passed on as a whole
            // one.
            if (zip_source_read(source, bytes.data(), zip_uint64_t(size)) != size)
                bytes.clear();
        }
    }
    zip_source_close(source);
    return bytes;
}

// A source of libzip that hands over an entry compressed ahead: its stat says the data is Deflate
// with the entry's CRC and sizes, so libzip stores it as it is. The data goes once it has been read.
struct DeflatedSource {
    DeflatedEntry entry;
    // Kept apart from the data, so that it can still be stated after the data is released, and so
    // that a second open can be told from the first.
    qsizetype compressedSize = 0;
    qsizetype offset = 0;
    zip_error_t error;

    explicit DeflatedSource(DeflatedEntry&& from)
        : entry(std::move(from))
        , compressedSize(entry.deflated.size())
    {
        zip_error_init(&error);
    }
    ~DeflatedSource() { zip_error_fini(&error); }

    // libzip drives the source through this one function. A failing command leaves its reason in
    // `error` and returns -1; libzip then fetches the reason with ZIP_SOURCE_ERROR.
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* self = static_cast<DeflatedSource*>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            if (self->entry.deflated.size() != self->compressedSize) { // read once already
                zip_error_set(&self->error, ZIP_ER_INTERNAL, 0);
                return -1;
            }
            self->offset = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // Hands over what is left or what was asked for, whichever is less. 10,000 bytes asked
            // for in steps of 8,192 come as 8,192, 1,808 and then 0, which means the end.
            const qsizetype left = self->entry.deflated.size() - self->offset;
            const qsizetype count = qsizetype(std::min<zip_uint64_t>(zip_uint64_t(left), length));
            std::memcpy(data, self->entry.deflated.constData() + self->offset, std::size_t(count));
            self->offset += count;
            return count;
        }
        case ZIP_SOURCE_CLOSE:
            // Data read only in part is kept, so the source can still be opened again.
            if (self->offset == self->compressedSize)
                self->entry.deflated = QByteArray(); // stored: the archive has its own copy now
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            // libzip goes by the flagged fields only. Without the method among them it would take
            // the data for plain bytes.
            stat->valid =
                ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
            stat->size = zip_uint64_t(self->entry.size);
            stat->comp_size = zip_uint64_t(self->compressedSize);
            stat->comp_method = ZIP_CM_DEFLATE;
            stat->encryption_method = ZIP_EM_NONE;
            stat->crc = self->entry.crc32;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, length);
        case ZIP_SOURCE_FREE:
            // Comes when the last reference to the source is dropped, so the source owns this
            // object from its creation on.
            delete self;
            return 0;
        // The list ends with -1. Seeking is not offered, so the data is read from front to back.
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

} // namespace

// All entries are compressed before the archive is begun, so their compressed data is in memory
// together, next to the input.
QByteArray write(const QList<Entry>& entries)
{
    std::vector<DeflatedEntry> compressed;
    compressed.reserve(std::size_t(entries.size()));
    for (const Entry& entry : entries)
        compressed.push_back(deflated(entry.path, entry.bytes));
    return writeDeflated(std::move(compressed));
}

QByteArray writeDeflated(std::vector<DeflatedEntry> entries)
{
    zip_error_t error;
    zip_error_init(&error);
    // Starts empty and grows as the archive is written into it.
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
    // Entries are only registered in this loop; their data is read during zip_close().
    for (DeflatedEntry& entry : entries) {
        // Taken first, because the next line moves the path away with the entry.
        const QByteArray path = entry.path.toUtf8();
        auto* state = new DeflatedSource(std::move(entry));
        zip_source_t* source = zip_source_function(archive, &DeflatedSource::callback, state);
        // Without a source nothing else owns the state, so it is deleted by hand.
        if (!source) {
            delete state;
            zip_discard(archive);
            return {};
        }
        // On success the archive owns the source. On failure it is still ours, and freeing it
        // deletes the state through ZIP_SOURCE_FREE. With ZIP_FL_OVERWRITE a path given twice
        // keeps the later entry.
        if (zip_file_add(archive, path.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return {};
        }
    }
    entries.clear();
    // The archive is really written here. A failed close leaves the archive allocated, so it has
    // to be discarded.
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        return {};
    }
    return sourceBytes(target.get());
}

// A Deflate entry read as its compressed data and inflated here (ISA-L, a few times quicker than the
// zlib that libzip inflates with), its length and CRC-32 checked against the directory at its end as
// libzip checks them.
struct Inflation {
    // Carries the inflater's place from call to call, since a piece can fill up in the middle of a
    // block. Its next_in points into `compressed`, which must therefore stay put until avail_in is
    // 0.
    inflate_state state;
    QByteArray compressed = QByteArray(64 * 1024, Qt::Uninitialized);
    bool inputEnded = false;
    quint32 crc32 = 0;
    qint64 size = 0;
    quint32 statedCrc32 = 0;
    qint64 statedSize = 0;
};

// The order of the members matters: they are destroyed from last to first, so the entry's file
// closes before its archive, and the archive goes before the bytes it reads.
struct Reader::State {
    QByteArray bytes; // shared with the caller's, kept while libzip reads it
    Limits limits;
    Archive archive;
    // Runs parallel to `paths`. An archive of "a/" and "a/b" has indexes {1} and paths {"a/b"}, so
    // file entry 0 is libzip's entry 1.
    QList<zip_uint64_t> indexes; // of the file entries, in archive order
    QStringList paths;
    File file;
    std::unique_ptr<Inflation> inflation; // of the entry being read, when it is one libzip hands over raw
    qint64 entryBytes = 0;
    // Runs over all entries and is not reset by openEntry(), so an entry read twice counts twice.
    qint64 totalBytes = 0;
    QByteArray piece = QByteArray(64 * 1024, Qt::Uninitialized);

    QByteArrayView inflatePiece();
};

Reader::Reader(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

// Defaulted here because State is complete only in this file. A Reader that was moved from has no
// state and can only be assigned to or destroyed.
Reader::~Reader() = default;
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;

std::optional<Reader> Reader::open(const QByteArray& bytes, const Limits& limits)
{
    if (bytes.isEmpty())
        return std::nullopt;
    auto state = std::make_unique<State>();
    state->bytes = bytes;
    state->limits = limits;
    zip_error_t error;
    zip_error_init(&error);
    Source source(zip_source_buffer_create(state->bytes.constData(), zip_uint64_t(state->bytes.size()), 0, &error));
    zip_error_fini(&error);
    if (!source)
        return std::nullopt;
    zip_error_init(&error);
    state->archive.reset(zip_open_from_source(source.get(), ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!state->archive)
        return std::nullopt; // the source stays ours and is freed
    source.release();        // now the archive's

    const zip_int64_t count = zip_get_num_entries(state->archive.get(), 0);
    if (count < 0)
        return std::nullopt;
    // Comes before the loop, so that the names of an oversized directory are not collected.
    // Directory entries count too.
    if (count > limits.maxEntries)
        throw ReadError("The archive has too many entries.");
    QSet<QString> names;
    for (zip_int64_t index = 0; index < count; ++index) {
        // With this flag libzip returns the name as UTF-8, converting it when it was stored in
        // another encoding.
        const char* rawName = zip_get_name(state->archive.get(), zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        if (!rawName)
            throw ReadError("An entry of the archive has no readable name.");
        const QString name = QString::fromUtf8(rawName);
        if (names.contains(name))
            return std::nullopt;
        // Noted before directories are skipped, so two directory entries of the same name also
        // make the archive refused.
        names.insert(name);
        if (name.endsWith(QLatin1Char('/')))
            continue;
        state->indexes.append(zip_uint64_t(index));
        state->paths.append(name);
    }
    return Reader(std::move(state));
}

const QStringList& Reader::paths() const
{
    return m_state->paths;
}

// Gives 0 when no size is stated. With the default limits an entry stated as 1 GiB gives 256 MiB.
qint64 Reader::statedSize(qsizetype index) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_state->archive.get(), m_state->indexes.at(index), 0, &stat) < 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
        return 0;
    return qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(m_state->limits.maxEntryBytes)));
}

void Reader::openEntry(qsizetype index)
{
    State& state = *m_state;
    // The old entry is closed first, so if opening the new one throws, readPiece() returns an
    // empty piece instead of the old entry's data.
    state.file.reset();
    state.inflation.reset();
    const zip_uint64_t entry = state.indexes.at(index);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Size and CRC must be stated, because inflatePiece() compares its result with them.
    constexpr zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    // Deflate data that is not encrypted is inflated here; anything else libzip reads as it is.
    const bool raw = zip_stat_index(state.archive.get(), entry, 0, &stat) == 0 && (stat.valid & needed) == needed &&
                     stat.comp_method == ZIP_CM_DEFLATE && stat.encryption_method == ZIP_EM_NONE;
    // With ZIP_FL_COMPRESSED, zip_fread() returns the data as stored and libzip does not check the
    // content, which leaves that to inflatePiece().
    state.file.reset(zip_fopen_index(state.archive.get(), entry, raw ? ZIP_FL_COMPRESSED : 0));
    if (!state.file)
        throw ReadError("An entry of the archive cannot be opened.");
    if (raw) {
        state.inflation = std::make_unique<Inflation>();
        isal_inflate_init(&state.inflation->state);
        // Raw Deflate, with no gzip or zlib header or trailer around it.
        state.inflation->state.crc_flag = ISAL_DEFLATE;
        state.inflation->statedCrc32 = quint32(stat.crc);
        // Capped so that a huge stated size does not turn negative.
        state.inflation->statedSize = qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(INT64_MAX)));
    }
    state.entryBytes = 0;
}

// Loops until there is output, the entry ends or something fails. An empty view is returned only
// after the length and CRC have matched, since readPiece() takes it for the end.
QByteArrayView Reader::State::inflatePiece()
{
    Inflation& inflating = *inflation;
    inflate_state& z = inflating.state;
    for (;;) {
        // Tested at the top, so the last bytes are handed out first and the check follows on the
        // next call.
        if (z.block_state == ISAL_BLOCK_FINISH) {
            if (inflating.size != inflating.statedSize || inflating.crc32 != inflating.statedCrc32)
                throw ReadError("An entry of the archive cannot be decompressed.");
            return {};
        }
        if (z.avail_in == 0 && !inflating.inputEnded) {
            const zip_int64_t got =
                zip_fread(file.get(), inflating.compressed.data(), zip_uint64_t(inflating.compressed.size()));
            if (got < 0)
                throw ReadError("An entry of the archive cannot be decompressed.");
            // After the input ends the inflater is still called with nothing new, so that it can
            // give out what it holds back.
            inflating.inputEnded = got == 0;
            z.next_in = reinterpret_cast<uint8_t*>(inflating.compressed.data());
            z.avail_in = uint32_t(got);
        }
        // Every round writes from the start of `piece`, which is why a returned piece lasts only
        // until the next call.
        z.next_out = reinterpret_cast<uint8_t*>(piece.data());
        z.avail_out = uint32_t(piece.size());
        const uint32_t given = z.avail_in;
        if (isal_inflate(&z) < 0)
            throw ReadError("An entry of the archive cannot be decompressed.");
        const auto produced = qsizetype(piece.size() - qsizetype(z.avail_out));
        if (produced == 0 && given > 0 && z.avail_in == given && z.block_state != ISAL_BLOCK_FINISH)
            throw ReadError("An entry of the archive cannot be decompressed."); // no way on
        if (produced > 0) {
            // The CRC runs on from piece to piece, starting at 0.
            inflating.crc32 =
                crc32_gzip_refl(inflating.crc32, reinterpret_cast<uint8_t*>(piece.data()), uint64_t(produced));
            inflating.size += produced;
            return QByteArrayView(piece.constData(), produced);
        }
        if (inflating.inputEnded && z.avail_in == 0 && z.block_state != ISAL_BLOCK_FINISH)
            throw ReadError("An entry of the archive cannot be decompressed."); // its data stops short
    }
}

QByteArrayView Reader::readPiece()
{
    State& state = *m_state;
    // Nothing has been opened, or the entry was already read to its end.
    if (!state.file)
        return {};
    zip_int64_t got = 0;
    if (state.inflation) {
        // The size is enough, because the bytes are already in state.piece, where the other branch
        // puts them too.
        got = state.inflatePiece().size();
    } else {
        got = zip_fread(state.file.get(), state.piece.data(), zip_uint64_t(state.piece.size()));
        if (got < 0)
            throw ReadError("An entry of the archive cannot be decompressed.");
    }
    if (got == 0) {
        state.file.reset();
        state.inflation.reset();
        return {};
    }
    state.entryBytes += got;
    state.totalBytes += got;
    // Counts the bytes really produced, not the stated size. Reaching a limit exactly is allowed,
    // and at most one piece beyond it is decompressed before this throws.
    if (state.entryBytes > state.limits.maxEntryBytes || state.totalBytes > state.limits.maxTotalBytes)
        throw ReadError("The archive holds more data than can be read.");
    return QByteArrayView(state.piece.constData(), qsizetype(got));
}

std::optional<QList<Entry>> read(const QByteArray& bytes, const Limits& limits)
{
    std::optional<Reader> reader = Reader::open(bytes, limits);
    if (!reader)
        return std::nullopt;
    QList<Entry> entries;
    for (qsizetype index = 0; index < reader->paths().size(); ++index) {
        reader->openEntry(index);
        Entry entry{reader->paths()[index], {}};
        // Each piece is appended before the next is asked for, as both use the same buffer. A
        // ReadError from any entry gives up the whole list.
        for (QByteArrayView piece = reader->readPiece(); !piece.isEmpty(); piece = reader->readPiece())
            entry.bytes.append(piece);
        entries.append(std::move(entry));
    }
    return entries;
}

} // namespace ZipArchive
