// Saving onto a full disk, into a folder that is gone or refuses files: the file is whole or not
// there, an earlier file at the path stays as it was, and the failure says why.

#include "platform/files/file_writer.h"

#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

Q_DECLARE_METATYPE(FullDisk::Kind)

namespace {

const QByteArray kEarlier = "Unit,Rent\r\nA-101,12000.00\r\n";

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Bytes that differ from place to place, so that a file cut short or stitched from two writes shows.
QByteArray fileOf(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

// What a save onto the disk gave: the error's sentence and cause, or nothing when it saved.
struct Outcome {
    bool thrown = false;
    QString message;
    QString cause;
};

Outcome save(const QString& path, const QByteArray& bytes)
{
    try {
        writeWholeFile(path, bytes);
        return {};
    } catch (const FileWriteError& error) {
        return {true, error.message(), error.cause()};
    }
}

void addKindRows(const char* what, qsizetype size, qint64 room)
{
    for (const FullDisk::Kind kind : {FullDisk::Kind::smallFileSystem, FullDisk::Kind::fileSizeLimit}) {
        const char* kindName = kind == FullDisk::Kind::smallFileSystem ? "small file system" : "file-size limit";
        QTest::addRow("%s, %s", what, kindName) << kind << size << room;
    }
}

// Skips the row of the small file system where none can be mounted; in the test function itself,
// so that the skip ends it.
#define SKIP_UNLESS_READY(disk)                                                                                        \
    do {                                                                                                               \
        QString why;                                                                                                   \
        if ((disk).kind() == FullDisk::Kind::smallFileSystem && !FullDisk::smallFileSystemAvailable(&why))             \
            QSKIP(qPrintable(QStringLiteral("no small file system can be mounted here (%1)").arg(why)));               \
        QVERIFY((disk).isReady());                                                                                     \
    } while (false)

} // namespace

class TestFileWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Files of the sizes the program saves: a small report as CSV, as XLSX, a small backup and a
    // PDF, each onto a disk with no room or with some room but too little.
    void fullDiskKeepsTheEarlierFile_data()
    {
        QTest::addColumn<FullDisk::Kind>("kind");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qint64>("room");
        addKindRows("CSV of 335 bytes, no room", 335, 0);
        addKindRows("XLSX of 5,380 bytes, 4 KiB of room", 5380, 4096);
        addKindRows("backup of 11.5 KB, 8 KiB of room", 11'776, 8192);
        addKindRows("PDF of 40 KB, 16 KiB of room", 40'000, 16'384);
    }
    void fullDiskKeepsTheEarlierFile()
    {
        QFETCH(FullDisk::Kind, kind);
        QFETCH(qsizetype, size);
        QFETCH(qint64, room);
        FullDisk disk(kind);
        SKIP_UNLESS_READY(disk);
        const QString path = disk.filePath(QStringLiteral("report.csv"));
        disk.placeFile(QStringLiteral("report.csv"), kEarlier);
        disk.fill(room);

        const Outcome outcome = save(path, fileOf(size));
        disk.release();
        QVERIFY(outcome.thrown);
        if (kind == FullDisk::Kind::smallFileSystem)
            QCOMPARE(outcome.message, QString::fromUtf8(FileWriteError::kNoSpaceMessage));
        else
            QVERIFY(outcome.message.startsWith(QStringLiteral("The file was not saved")));
        QVERIFY2(outcome.cause.contains(path), qPrintable(outcome.cause));
        QCOMPARE(contentOf(path), kEarlier);
        QCOMPARE(disk.fileNames(), QStringList{QStringLiteral("report.csv")}); // no temporary file left

        // With room again the same save replaces the earlier file whole.
        QVERIFY(!save(path, fileOf(size)).thrown);
        QCOMPARE(contentOf(path), fileOf(size));
        QCOMPARE(disk.fileNames(), QStringList{QStringLiteral("report.csv")});
    }

    void fullDiskWithoutAnEarlierFileLeavesNothing_data()
    {
        QTest::addColumn<FullDisk::Kind>("kind");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qint64>("room");
        addKindRows("receipt of 20 KB, 8 KiB of room", 20'000, 8192);
    }
    void fullDiskWithoutAnEarlierFileLeavesNothing()
    {
        QFETCH(FullDisk::Kind, kind);
        QFETCH(qsizetype, size);
        QFETCH(qint64, room);
        FullDisk disk(kind);
        SKIP_UNLESS_READY(disk);
        disk.fill(room);
        const Outcome outcome = save(disk.filePath(QStringLiteral("RCPT-7.pdf")), fileOf(size));
        disk.release();
        QVERIFY(outcome.thrown);
        QCOMPARE(disk.fileNames(), QStringList());
    }

    void folderThatIsGone()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Reports"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/units.csv");
        QVERIFY(QDir(folder).removeRecursively()); // chosen in the dialog, then removed
        const Outcome outcome = save(path, "x");
        QVERIFY(outcome.thrown);
        QCOMPARE(outcome.message, QString::fromUtf8(FileWriteError::kFolderGoneMessage));
        QVERIFY(!QFileInfo::exists(path));
    }

    // A folder whose permissions refuse new files; where this process is root, whom permissions
    // refuse nothing, a small file system mounted read-only.
    void folderThatRefusesFiles()
    {
        const bool root = ::geteuid() == 0;
        if (root && !FullDisk::smallFileSystemAvailable())
            QSKIP("run as root without a small file system: nothing refuses a write");
        FullDisk disk(root ? FullDisk::Kind::smallFileSystem : FullDisk::Kind::fileSizeLimit);
        QVERIFY(disk.isReady());
        const QString path = disk.filePath(QStringLiteral("units.csv"));
        disk.placeFile(QStringLiteral("units.csv"), kEarlier);
        const QString folder = QFileInfo(path).absolutePath();
        if (root)
            disk.makeReadOnly();
        else
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const Outcome outcome = save(path, "new");
        if (!root)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(outcome.thrown);
        QCOMPARE(outcome.message, QString::fromUtf8(FileWriteError::kNotWritableMessage));
        QCOMPARE(contentOf(path), kEarlier);
        QCOMPARE(disk.fileNames(), QStringList{QStringLiteral("units.csv")});
    }

    void folderInThePlaceOfTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("units.csv"));
        QVERIFY(QDir().mkpath(path));
        const Outcome outcome = save(path, "x");
        QVERIFY(outcome.thrown);
        QCOMPARE(outcome.message, QString::fromUtf8(FileWriteError::kNotWritableMessage));
        QVERIFY(QFileInfo(path).isDir());
    }

    void emptyFileIsSavedEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.csv"));
        QVERIFY(!save(path, QByteArray()).thrown);
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(QFileInfo(path).size(), 0);
    }
};

int main(int argc, char** argv)
{
    // The small file system's namespaces, while this process has one thread.
    FullDisk::prepare();
    QCoreApplication app(argc, argv);
    TestFileWriter test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_file_writer.moc"
