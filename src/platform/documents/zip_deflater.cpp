#include "platform/documents/zip_archive.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <stdexcept>

namespace ZipArchive {

namespace {

// ISA-L's level 1. On a full backup of 2,000 tenancies (135 MB of text) it compresses in about a fifth
// of the time of zlib's fastest level, and to a smaller file (28.5 MB against 31.4 MB, near zlib's
// default level); a backup is made while the user waits.
constexpr uint32_t kLevel = 1;
constexpr uint32_t kLevelBufferSize = ISAL_DEF_LVL1_DEFAULT;
// The output grows by at least this much when less than kMinimumRoom is left.
constexpr qsizetype kOutputStep = 256 * 1024;
constexpr qsizetype kMinimumRoom = 16 * 1024;
// The stream counts in 32 bits: a very large piece goes in parts.
constexpr qsizetype kLargestPart = qsizetype(1) << 30;

} // namespace

struct Deflater::Stream {
    isal_zstream z{};
    std::unique_ptr<uint8_t[]> levelBuffer = std::make_unique<uint8_t[]>(kLevelBufferSize);
    bool finished = false;

    Stream()
    {
        isal_deflate_init(&z);
        z.level = kLevel;
        z.level_buf = levelBuffer.get();
        z.level_buf_size = kLevelBufferSize;
        z.gzip_flag = IGZIP_DEFLATE; // raw Deflate data, as a ZIP entry holds it
        z.flush = NO_FLUSH;
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Runs deflate over what is given until it has taken all of it (and, when finishing, written
    // the end of the data), appending its output to `out`.
    void run(QByteArray& out, bool finish)
    {
        z.end_of_stream = finish ? 1 : 0;
        do {
            if (out.capacity() - out.size() < kMinimumRoom)
                out.reserve(out.size() + std::max(kOutputStep, out.size() / 4)); // grows in proportion
            const qsizetype before = out.size();
            const qsizetype room = std::min(out.capacity() - before, kLargestPart);
            out.resize(before + room); // the new bytes are left as they are, for deflate to write
            z.next_out = reinterpret_cast<uint8_t*>(out.data() + before);
            z.avail_out = uint32_t(room);
            const int status = isal_deflate(&z);
            out.resize(before + room - qsizetype(z.avail_out));
            if (status != COMP_OK)
                throw std::runtime_error("Deflate failed.");
        } while (finish ? z.internal_state.state != ZSTATE_END : z.avail_in > 0 || z.avail_out == 0);
    }
};

Deflater::Deflater(QString path)
    : m_stream(std::make_unique<Stream>())
{
    m_entry.path = std::move(path);
}

Deflater::~Deflater() = default;
Deflater::Deflater(Deflater&&) noexcept = default;
Deflater& Deflater::operator=(Deflater&&) noexcept = default;

void Deflater::add(QByteArrayView bytes)
{
    if (!m_stream || m_stream->finished)
        throw std::logic_error("The entry is finished.");
    auto* data = reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data()));
    for (qsizetype done = 0; done < bytes.size();) {
        const auto part = uint32_t(std::min(bytes.size() - done, kLargestPart));
        m_entry.crc32 = crc32_gzip_refl(m_entry.crc32, data + done, part);
        m_stream->z.next_in = data + done;
        m_stream->z.avail_in = part;
        m_stream->run(m_entry.deflated, false);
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
    m_stream->run(m_entry.deflated, true);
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
