// ZIP archives written and read in memory, and what an untrusted archive may not do.

#include "platform/documents/zip_archive.h"

#include <QTest>

#include <algorithm>
#include <optional>
#include <vector>

#include <zip.h>
#include <zlib.h>

namespace {

QList<ZipArchive::Entry> sample()
{
    return {{QStringLiteral("Data/b.csv"), QByteArray("id,name\r\n1,Asha")},
            {QStringLiteral("Data/a.csv"), QByteArray(5000, 'x')},
            {QStringLiteral("README.txt"), QStringLiteral("Ulmora — ₹").toUtf8()},
            {QStringLiteral("empty.txt"), QByteArray()}};
}

// What libzip reports of each entry.
std::vector<zip_stat_t> statsOf(const QByteArray& bytes)
{
    std::vector<zip_stat_t> found;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        found.push_back(stat);
    }
    if (archive)
        zip_discard(archive);
    else
        zip_source_free(source);
    zip_error_fini(&error);
    return found;
}

// The compression method of each entry.
QList<int> methods(const QByteArray& bytes)
{
    QList<int> found;
    for (const zip_stat_t& stat : statsOf(bytes))
        found.append(stat.comp_method);
    return found;
}

// The compressed size of each entry.
std::vector<qint64> compressedSizesOf(const QByteArray& bytes)
{
    std::vector<qint64> found;
    for (const zip_stat_t& stat : statsOf(bytes))
        found.push_back(qint64(stat.comp_size));
    return found;
}

// An archive of one entry that libzip stores as it is (method 0), as other tools may write one.
QByteArray storedArchive(const QByteArray& path, const QByteArray& content)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_source_t* file = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
    const zip_int64_t index = zip_file_add(archive, path.constData(), file, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    zip_close(archive);
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_source_stat(target, &stat) == 0 && zip_source_open(target) == 0) {
        bytes.resize(qsizetype(stat.size));
        zip_source_read(target, bytes.data(), stat.size);
        zip_source_close(target);
    }
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

// The four bytes of `value`, least significant first, as a ZIP header holds them.
QByteArray littleEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace

class TestZipArchive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesAndReadsBackInOrder()
    {
        const QByteArray bytes = ZipArchive::write(sample());
        QVERIFY(bytes.startsWith("PK"));
        const auto entries = ZipArchive::read(bytes);
        QVERIFY(entries.has_value());
        QCOMPARE(entries->size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(entries->at(i).path, sample()[i].path);
            QCOMPARE(entries->at(i).bytes, sample()[i].bytes);
        }
        QCOMPARE(methods(bytes), QList<int>({ZIP_CM_DEFLATE, ZIP_CM_DEFLATE, ZIP_CM_DEFLATE, ZIP_CM_DEFLATE}));
    }

    // Entries compressed ahead, fed in pieces of any size, are stored as they are and read back as
    // the same files.
    void entriesCompressedAheadAreStoredAsTheyAre_data()
    {
        QTest::addColumn<qsizetype>("piece");
        QTest::newRow("whole") << qsizetype(1 << 30);
        QTest::newRow("a byte at a time") << qsizetype(1);
        QTest::newRow("seven bytes") << qsizetype(7);
    }
    void entriesCompressedAheadAreStoredAsTheyAre()
    {
        QFETCH(qsizetype, piece);
        // Besides the sample, a file larger than any buffer of the deflater.
        QList<ZipArchive::Entry> files = sample();
        QByteArray large;
        for (int i = 0; large.size() < 3 * 1024 * 1024; ++i)
            large += "row " + QByteArray::number(i * 7919 % 100003) + ",Asha,₹ 1500\r\n";
        files.append({QStringLiteral("Data/large.csv"), large});
        std::vector<ZipArchive::DeflatedEntry> entries;
        std::vector<qint64> compressedSizes;
        for (const ZipArchive::Entry& file : std::as_const(files)) {
            ZipArchive::Deflater deflater(file.path);
            const qsizetype step = piece == 1 && file.bytes.size() > 100000 ? 4093 : piece; // in a few seconds
            for (qsizetype at = 0; at < file.bytes.size(); at += step)
                deflater.add(QByteArrayView(file.bytes).sliced(at, std::min(step, file.bytes.size() - at)));
            entries.push_back(deflater.finish());
            QCOMPARE(entries.back().size, qint64(file.bytes.size()));
            compressedSizes.push_back(entries.back().deflated.size());
        }
        const QByteArray bytes = ZipArchive::writeDeflated(std::move(entries));
        const auto read = ZipArchive::read(bytes);
        QVERIFY(read.has_value());
        QCOMPARE(read->size(), files.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            QCOMPARE(read->at(i).path, files[i].path);
            QCOMPARE(read->at(i).bytes, files[i].bytes);
        }
        QCOMPARE(methods(bytes), QList<int>(files.size(), ZIP_CM_DEFLATE));
        QCOMPARE(compressedSizesOf(bytes), compressedSizes);
        QVERIFY(compressedSizes.back() < large.size() / 3);
    }

    // A file is read a piece at a time, each at most 64 KiB, with the length the archive states.
    void readsAPieceAtATime()
    {
        const QByteArray large(200000, 'z');
        const QByteArray bytes =
            ZipArchive::write({{QStringLiteral("a.txt"), "one"}, {QStringLiteral("big.bin"), large}});
        std::optional<ZipArchive::Reader> reader = ZipArchive::Reader::open(bytes);
        QVERIFY(reader.has_value());
        QCOMPARE(reader->paths(), QStringList({"a.txt", "big.bin"}));
        QCOMPARE(reader->statedSize(1), qint64(large.size()));
        reader->openEntry(1);
        QByteArray joined;
        int pieces = 0;
        for (QByteArrayView got = reader->readPiece(); !got.isEmpty(); got = reader->readPiece()) {
            QVERIFY(got.size() <= 64 * 1024);
            joined += got;
            ++pieces;
        }
        QCOMPARE(joined, large);
        QVERIFY(pieces >= 4);
        reader->openEntry(0);
        QCOMPARE(reader->readPiece().toByteArray(), QByteArray("one"));
        QVERIFY(reader->readPiece().isEmpty());
    }

    void notAnArchive_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("id,name\n1,Asha\n");
        QTest::newRow("truncated") << ZipArchive::write(sample()).left(60);
    }
    void notAnArchive()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!ZipArchive::read(bytes).has_value());
    }

    void twoEntriesOfOneNameAreRefused()
    {
        QByteArray bytes = ZipArchive::write({{QStringLiteral("a.txt"), "one"}, {QStringLiteral("b.txt"), "two"}});
        bytes.replace("b.txt", "a.txt"); // local header and central directory alike
        QVERIFY(!ZipArchive::read(bytes).has_value());
    }

    void aDamagedEntryIsAReadError()
    {
        const QByteArray content = QByteArray("ledger row ").repeated(400);
        QByteArray bytes = ZipArchive::write({{QStringLiteral("data.csv"), content}});
        // Flip bytes inside the compressed data, after the 30-byte local header and the name.
        for (int i = 40; i < 60; ++i)
            bytes[i] = char(bytes[i] ^ 0x5A);
        QVERIFY_THROWS_EXCEPTION(ZipArchive::ReadError, ZipArchive::read(bytes));
    }

    // Data that inflates well but not to what the archive states of it (its CRC-32 or its length, in
    // the local header and the directory alike) is not taken.
    void anEntryNotAsStatedIsAReadError_data()
    {
        QTest::addColumn<bool>("crc");
        QTest::newRow("CRC-32") << true;
        QTest::newRow("length") << false;
    }
    void anEntryNotAsStatedIsAReadError()
    {
        QFETCH(bool, crc);
        const QByteArray content = QByteArray("ledger row 12345,").repeated(300);
        QByteArray bytes = ZipArchive::write({{QStringLiteral("data.csv"), content}});
        const quint32 stated =
            crc ? quint32(crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())))
                : quint32(content.size());
        QCOMPARE(bytes.count(littleEndian(stated)), 2);
        bytes.replace(littleEndian(stated), littleEndian(stated + 1));
        QVERIFY_THROWS_EXCEPTION(ZipArchive::ReadError, ZipArchive::read(bytes));
    }

    // Compressed data that stops short of its end is not taken.
    void compressedDataCutShortIsAReadError()
    {
        QByteArray content;
        for (int i = 0; content.size() < 300000; ++i)
            content += "row " + QByteArray::number(i * 7919 % 100003) + ",Asha\r\n";
        ZipArchive::DeflatedEntry entry = ZipArchive::deflated(QStringLiteral("data.csv"), content);
        entry.deflated.chop(entry.deflated.size() / 2);
        std::vector<ZipArchive::DeflatedEntry> entries;
        entries.push_back(std::move(entry));
        QVERIFY_THROWS_EXCEPTION(ZipArchive::ReadError,
                                 ZipArchive::read(ZipArchive::writeDeflated(std::move(entries))));
    }

    // An entry stored without compression, as other tools may write one, is read as it stands.
    void aStoredEntryIsRead()
    {
        const QByteArray content = QStringLiteral("id,name\r\n1,Asha — ₹ 1500").toUtf8().repeated(5000);
        const QByteArray bytes = storedArchive("Data/tenants.csv", content);
        QCOMPARE(methods(bytes), QList<int>({ZIP_CM_STORE}));
        const auto entries = ZipArchive::read(bytes);
        QVERIFY(entries.has_value());
        QCOMPARE(entries->size(), 1);
        QCOMPARE(entries->at(0).path, QStringLiteral("Data/tenants.csv"));
        QCOMPARE(entries->at(0).bytes, content);
    }

    void limitsBoundWhatIsRead()
    {
        const QByteArray bytes = ZipArchive::write({{QStringLiteral("big.bin"), QByteArray(300000, '\0')},
                                                    {QStringLiteral("small.bin"), QByteArray(10, '\0')}});
        ZipArchive::Limits entry;
        entry.maxEntryBytes = 100000;
        QVERIFY_THROWS_EXCEPTION(ZipArchive::ReadError, ZipArchive::read(bytes, entry));
        ZipArchive::Limits total;
        total.maxTotalBytes = 300005;
        QVERIFY_THROWS_EXCEPTION(ZipArchive::ReadError, ZipArchive::read(bytes, total));
        ZipArchive::Limits count;
        count.maxEntries = 1;
        QVERIFY_THROWS_EXCEPTION(ZipArchive::ReadError, ZipArchive::read(bytes, count));
        QVERIFY(ZipArchive::read(bytes).has_value());
    }
};

QTEST_GUILESS_MAIN(TestZipArchive)
#include "test_zip_archive.moc"
