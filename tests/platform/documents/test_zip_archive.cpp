// ZIP archives written and read in memory, and what an untrusted archive may not do.

#include "platform/documents/zip_archive.h"

#include <QTest>

#include <zip.h>

namespace {

QList<ZipArchive::Entry> sample()
{
    return {{QStringLiteral("Data/b.csv"), QByteArray("id,name\r\n1,Asha")},
            {QStringLiteral("Data/a.csv"), QByteArray(5000, 'x')},
            {QStringLiteral("README.txt"), QStringLiteral("Ulmora — ₹").toUtf8()},
            {QStringLiteral("empty.txt"), QByteArray()}};
}

// The compression method libzip reports for each entry.
QList<int> methods(const QByteArray& bytes)
{
    QList<int> found;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        found.append(stat.comp_method);
    }
    if (archive)
        zip_discard(archive);
    else
        zip_source_free(source);
    zip_error_fini(&error);
    return found;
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
