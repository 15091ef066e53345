/*
 * Gives a test folder that runs out of room, through a tiny tmpfs mounted on it or through the
 * process's file-size limit, and builds a save scenario on top. Mounting depends on a probe that
 * runs once per process and leaves the calling thread in a mount namespace of its own. Files go in
 * while there is room, then the disk is filled, and releasing it gives the room back. The save
 * scenario fills from the dialog's callback and afterwards compares the file and its folder with
 * what was there before.
 */
#include "support/full_disk.h"

#include "platform/files/file_dialogs.h"
#include "platform/files/file_writer.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFiller = QStringLiteral(".filler");
// The filler grows and shrinks in this unit, so the room left on the tmpfs is rounded up to whole
// pages.
constexpr qint64 kPage = 4096;
// Sixteen times the 64 KiB of the mount: a filler that grows past it cannot be on the small file
// system.
constexpr qint64 kMaxFiller = 1024 * 1024;
constexpr const char* kSize = "size=64k,mode=0755";

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeProcFile(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A short write counts as failure, because the kernel takes an id map in a single write only.
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

// Gives the calling thread a mount namespace of its own, whose mounts nobody else sees and which go
// with the process. As anyone but root it first enters a user namespace of its own, in which it may
// mount a tmpfs; that needs a process of one thread and a kernel that allows it.
bool enterOwnMountNamespace(QString* why)
{
    if (::geteuid() != 0) {
        // Read before unshare: inside the new user namespace both ids are unmapped and would read
        // as the overflow id.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            *why = systemError("unshare of a user and mount namespace");
            return false;
        }
        // The order matters: without privilege the kernel refuses gid_map until setgroups is
        // denied. For uid 1000 the map reads "0 1000 1", which makes that one user root inside the
        // namespace, and so able to mount.
        if (!writeProcFile("/proc/self/setgroups", "deny") ||
            !writeProcFile("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(uid) + " 1") ||
            !writeProcFile("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(gid) + " 1")) {
            *why = systemError("mapping the user namespace");
            return false;
        }
    } else if (::unshare(CLONE_NEWNS) != 0) {
        *why = systemError("unshare of a mount namespace");
        return false;
    }
    // Where the root mount is shared, mounts made here would otherwise spread to the namespace the
    // thread came from.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *why = systemError("making the mounts private");
        return false;
    }
    return true;
}

bool mountSmallFileSystem(const QString& folder, QString* why)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, kSize) != 0) {
        *why = systemError("mounting a tmpfs");
        return false;
    }
    return true;
}

struct Probe {
    bool available = false;
    QString why;
};

// Tried once per process: a namespace of its own and a tmpfs mounted and unmounted in it.
const Probe& probe()
{
    // The static initialiser runs the trial once, and later callers read its result. The trial
    // mount is taken away again, but the thread stays in its new namespace, where the mounts made
    // by FullDisk then happen.
    static const Probe result = [] {
        Probe tried;
        if (!enterOwnMountNamespace(&tried.why))
            return tried;
        QTemporaryDir dir;
        if (!mountSmallFileSystem(dir.path(), &tried.why))
            return tried;
        ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
        tried.available = true;
        return tried;
    }();
    return result;
}

} // namespace

FullDisk::FullDisk(Kind kind)
    : m_kind(kind)
    , m_dir(std::make_unique<QTemporaryDir>())
{
    if (!m_dir->isValid())
        return;
    if (kind == Kind::smallFileSystem) {
        QString why;
        // The probe has to succeed before the mount is tried, since it is what moves the thread
        // into its own namespace.
        if (!smallFileSystemAvailable(&why) || !mountSmallFileSystem(m_dir->path(), &why)) {
            qWarning("No small file system: %s", qPrintable(why));
            return;
        }
        m_mounted = true;
    }
    m_ready = true;
}

FullDisk::~FullDisk()
{
    // The filler can only be removed while the tmpfs is still mounted. The unmount comes next, so
    // that m_dir, destroyed after this body, removes an ordinary folder.
    release();
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir->path()).constData(), MNT_DETACH);
}

void FullDisk::prepare()
{
    probe();
}

FullDisk::Kind FullDisk::best()
{
    return smallFileSystemAvailable() ? Kind::smallFileSystem : Kind::fileSizeLimit;
}

bool FullDisk::smallFileSystemAvailable(QString* why)
{
    const Probe& tried = probe();
    if (why)
        *why = tried.why;
    return tried.available;
}

QString FullDisk::filePath(const QString& name) const
{
    return m_dir->filePath(name);
}

void FullDisk::placeFile(const QString& name, const QByteArray& bytes) const
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        qFatal("Could not place %s: %s", qPrintable(name), qPrintable(file.errorString()));
}

void FullDisk::fill(qint64 roomLeft)
{
    // Never a disk that is not the test's own.
    if (!m_ready)
        qFatal("The full disk was not made: nothing to fill.");
    if (m_kind == Kind::fileSizeLimit) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the first fill saves the limit. A second fill without a release would otherwise
        // save the lowered value, and release() would restore that.
        if (!m_limited)
            m_previousLimit = limit.rlim_cur;
        // Only the soft limit changes. The hard limit stays, so release() can raise the soft one
        // again without privilege.
        limit.rlim_cur = rlim_t(roomLeft);
        // By default this signal ends the process; ignored, it lets the write fail with EFBIG
        // instead.
        std::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            qFatal("%s", qPrintable(systemError("setrlimit")));
        m_limited = true;
        return;
    }
    if (!m_mounted)
        qFatal("No small file system is mounted: nothing to fill.");
    const QByteArray path = QFile::encodeName(filePath(kFiller));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        qFatal("%s", qPrintable(systemError("creating the filler")));
    const QByteArray page(kPage, 'f');
    qint64 size = 0;
    for (;;) {
        const ssize_t written = ::write(fd, page.constData(), size_t(page.size()));
        if (written <= 0)
            break;
        size += written;
        // The file system is small by construction: far more than it holds means it is not ours.
        if (size > kMaxFiller) {
            ::close(fd);
            ::unlink(path.constData());
            qFatal("The small file system took more than %lld bytes: not filling it.", kMaxFiller);
        }
    }
    if (errno != ENOSPC)
        qFatal("%s", qPrintable(systemError("filling the small file system")));
    // Whole pages of room are given back from the filler's end.
    const qint64 pages = (roomLeft + kPage - 1) / kPage;
    // A roomLeft of 5000 gives (5000 + 4095) / 4096 = 2 pages, so 8192 bytes are cut off; 0 gives
    // no page and the filler stays whole. A request larger than the filler empties it.
    if (pages > 0 && ::ftruncate(fd, off_t(qMax<qint64>(0, size - pages * kPage))) != 0)
        qFatal("%s", qPrintable(systemError("making room")));
    ::close(fd);
}

void FullDisk::makeReadOnly()
{
    const QByteArray path = QFile::encodeName(m_dir->path());
    if (!m_mounted || ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        qFatal("%s", qPrintable(systemError("remounting read-only")));
}

void FullDisk::release()
{
    // The flag makes a repeated release harmless. The limit rises before the signal gets its
    // default action back, so no write in between can end the process.
    if (m_limited) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(m_previousLimit);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        m_limited = false;
    }
    if (m_mounted)
        QFile::remove(filePath(kFiller));
}

QStringList FullDisk::fileNames() const
{
    // Hidden files are listed too, so that a dot-named temporary file left by a save shows up; the
    // filler, itself dot-named, is then taken out.
    QStringList names = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    names.removeAll(kFiller);
    return names;
}

QString FullDisk::refusalSentence() const
{
    return QString::fromUtf8(m_kind == Kind::smallFileSystem ? FileWriteError::kNoSpaceMessage
                                                             : FileWriteError::kNotSavedMessage);
}

FullDiskSave::FullDiskSave(const QString& name, QByteArray earlier, qint64 roomLeft)
    : disk(FullDisk::best())
    , dialogs(std::make_shared<AnsweringDialogs>())
    , m_name(name)
    , m_earlier(std::move(earlier))
{
    // Without a disk the process's dialogs are left alone, so a test has to check disk.isReady()
    // before it saves.
    if (!disk.isReady())
        return;
    // The earlier file goes in before the callback can fill the disk, as it needs room of its own.
    disk.placeFile(name, m_earlier);
    dialogs->answer = disk.filePath(name);
    dialogs->whenSaveAnswered = [this, roomLeft] { disk.fill(roomLeft); };
    FileDialogs::setCurrent(dialogs);
}

FullDiskSave::~FullDiskSave()
{
    disk.release();
    FileDialogs::setCurrent(nullptr);
}

QString FullDiskSave::changeToTheEarlierFile() const
{
    QFile file(disk.filePath(m_name));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the earlier file is gone");
    const QByteArray now = file.readAll();
    if (now != m_earlier)
        return QStringLiteral("the file holds %1 bytes other than the earlier ones").arg(now.size());
    // Reached only when the bytes are unchanged. A leftover "b.tmp" beside "a.txt" gives "the
    // folder holds a.txt, b.tmp".
    if (disk.fileNames() != QStringList{m_name})
        return QStringLiteral("the folder holds %1").arg(disk.fileNames().join(QStringLiteral(", ")));
    return {};
}
