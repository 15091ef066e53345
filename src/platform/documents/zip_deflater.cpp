#include "platform/documents/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace ZipArchive {

namespace {

// zlib's fastest level. On a full backup of 2,000 tenancies (70 MB of text) it writes the archive in
// a little over half the time of zlib's default level 6, for a file about a tenth larger (31 MB
// against 28 MB); a backup is made while the user waits, and kept rather than sent anywhere.
constexpr int kLevel = 1;
// zlib's default memory level: the largest (libzip's choice) is a fifth slower here for the same size.
constexpr int kMemoryLevel = 8;
// Raw Deflate data, without zlib's header and trailer, with the largest window.
constexpr int kRawWindowBits = -15;
// The output grows by at least this much when less than kMinimumRoom is left.
constexpr qsizetype kOutputStep = 256 * 1024;
constexpr qsizetype kMinimumRoom = 16 * 1024;

} // namespace

struct Deflater::Stream {
    z_stream z{};
    bool finished = false;

    Stream()
    {
        if (deflateInit2(&z, kLevel, Z_DEFLATED, kRawWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("Deflate could not start.");
    }
    ~Stream() { deflateEnd(&z); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Runs deflate over what is given until it has taken all of it (and, when finishing, written
    // the end of the data), appending its output to `out`.
    void run(QByteArray& out, int flush)
    {
        int status = Z_OK;
        do {
            if (out.capacity() - out.size() < kMinimumRoom)
                out.reserve(out.size() + std::max(kOutputStep, out.size() / 4)); // grows in proportion
            const qsizetype before = out.size();
            const qsizetype room = std::min<qsizetype>(out.capacity() - before, 1 << 30);
            out.resize(before + room); // the new bytes are left as they are, for deflate to write
            z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
            z.avail_out = uInt(room);
            status = deflate(&z, flush);
            out.resize(before + room - qsizetype(z.avail_out));
            if (status == Z_STREAM_ERROR)
                throw std::runtime_error("Deflate failed.");
        } while (flush == Z_FINISH ? status != Z_STREAM_END : z.avail_out == 0);
    }
};

Deflater::Deflater(QString path)
    : m_stream(std::make_unique<Stream>())
{
    m_entry.path = std::move(path);
    m_entry.crc32 = quint32(crc32(0, nullptr, 0));
}

Deflater::~Deflater() = default;
Deflater::Deflater(Deflater&&) noexcept = default;
Deflater& Deflater::operator=(Deflater&&) noexcept = default;

void Deflater::add(QByteArrayView bytes)
{
    if (!m_stream || m_stream->finished)
        throw std::logic_error("The entry is finished.");
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    for (qsizetype done = 0; done < bytes.size();) {
        // zlib counts in unsigned int: a very large piece goes in parts.
        const uInt part = uInt(std::min<qsizetype>(bytes.size() - done, 1 << 30));
        m_entry.crc32 = quint32(crc32(uLong(m_entry.crc32), data + done, part));
        m_stream->z.next_in = const_cast<Bytef*>(data + done);
        m_stream->z.avail_in = part;
        m_stream->run(m_entry.deflated, Z_NO_FLUSH);
        done += part;
    }
    m_entry.size += bytes.size();
}

DeflatedEntry Deflater::finish()
{
    if (!m_stream || m_stream->finished)
        throw std::logic_error("The entry is finished.");
    m_stream->z.next_in = nullptr;
    m_stream->z.avail_in = 0;
    m_stream->run(m_entry.deflated, Z_FINISH);
    m_stream->finished = true;
    m_entry.deflated.squeeze();
    return std::move(m_entry);
}

DeflatedEntry deflated(QString path, QByteArrayView bytes)
{
    Deflater deflater(std::move(path));
    deflater.add(bytes);
    return deflater.finish();
}

} // namespace ZipArchive
