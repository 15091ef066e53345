#pragma once

#include "support/answering_file_dialogs.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A folder whose disk runs out of room when a test says so, for saving a file onto a full disk.
// Two kinds, both refused by the kernel itself:
//   * smallFileSystem: a 64 KiB tmpfs of its own, mounted on the folder in a mount namespace of the
//     test's thread (as root, or as anyone where unprivileged user namespaces are allowed); fill()
//     writes a filler file until the file system has no room left (ENOSPC);
//   * fileSizeLimit: an ordinary temporary folder; fill() sets the process's file-size limit, so
//     that the kernel refuses every write that would grow any file of the process past it (EFBIG,
//     with SIGXFSZ ignored). It needs no privilege, so it runs wherever the tests run.
// best() is the small file system where this machine can mount one, else the file-size limit. As
// anyone but root the namespaces can only be entered while the process has one thread: a test that
// wants the small file system then calls prepare() in its main() before QTest starts its watchdog.
class FullDisk {
public:
    enum class Kind { smallFileSystem, fileSizeLimit };

    explicit FullDisk(Kind kind);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    static Kind best();
    // Tries the namespaces and a small file system now; later calls give the same answer.
    static void prepare();
    // Whether a small file system can be mounted here; when not, `why` says what refused.
    static bool smallFileSystemAvailable(QString* why = nullptr);

    Kind kind() const { return m_kind; }
    // False when the folder could not be made (a small file system that did not mount).
    bool isReady() const { return m_ready; }
    QString filePath(const QString& name) const;

    // Writes a file into the folder while there is still room (before fill()).
    void placeFile(const QString& name, const QByteArray& bytes) const;
    // From now on only `roomLeft` bytes more fit: on the small file system, in whole pages of 4 KiB;
    // under the limit, the offset no file may be written beyond.
    void fill(qint64 roomLeft = 0);
    // The small file system only: from now on it takes no write at all (remounted read-only, which
    // refuses root too).
    void makeReadOnly();
    // Room again: the filler goes, the limit is lifted. The destructor does it too.
    void release();
    // The names of the files in the folder, the filler left out.
    QStringList fileNames() const;
    // The sentence a save refused by this disk shows: no space on the small file system; under the
    // limit (a file too large, EFBIG) only that the file was not saved.
    QString refusalSentence() const;

private:
    Kind m_kind;
    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_ready = false;
    bool m_mounted = false;
    bool m_limited = false;
    quint64 m_previousLimit = 0;
};

// A save onto a full disk over a file saved before: the save dialog answers with the file `name` on
// a FullDisk::best() disk, where `earlier` was saved, and the disk fills as the dialog answers,
// leaving `roomLeft` bytes. These dialogs are the process's while it lives.
class FullDiskSave {
public:
    FullDiskSave(const QString& name, QByteArray earlier, qint64 roomLeft);
    ~FullDiskSave();
    FullDiskSave(const FullDiskSave&) = delete;
    FullDiskSave& operator=(const FullDiskSave&) = delete;

    FullDisk disk;
    std::shared_ptr<AnsweringDialogs> dialogs;

    // Empty while the file holds the earlier bytes and is alone in its folder (no temporary file
    // left beside it); else what differs.
    QString changeToTheEarlierFile() const;

private:
    QString m_name;
    QByteArray m_earlier;
};
