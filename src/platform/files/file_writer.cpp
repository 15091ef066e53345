#include "platform/files/file_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace {

bool isNoSpace(int systemError)
{
#ifdef EDQUOT
    if (systemError == EDQUOT)
        return true;
#endif
    return systemError == ENOSPC;
}

// The sentence for a failed step: the folder's state tells a vanished folder from one that refuses
// files; the file system's answer tells a full disk.
const char* sentenceFor(const QString& path, bool opening, QFileDevice::FileError error, int systemError)
{
    if (!QFileInfo(path).absoluteDir().exists())
        return FileWriteError::kFolderGoneMessage;
    if (error == QFileDevice::ResourceError || isNoSpace(systemError))
        return FileWriteError::kNoSpaceMessage;
    if (opening || error == QFileDevice::PermissionsError)
        return FileWriteError::kNotWritableMessage;
    return FileWriteError::kNotSavedMessage;
}

[[noreturn]] void fail(const QString& path, const char* step, const QString& reason, const char* sentence)
{
    throw FileWriteError(QString::fromUtf8(sentence),
                         QStringLiteral("%1 %2: %3").arg(QString::fromUtf8(step), path, reason));
}

[[noreturn]] void failOn(QSaveFile& file, const QString& path, const char* step, bool opening = false)
{
    fail(path, step, file.errorString(), sentenceFor(path, opening, file.error(), 0));
}

// Asks the system to put the file's bytes on the disk and reports whether it did: a file system that
// finds out late that it has no room (a network share, a quota) says so here. errno is set on failure.
bool syncToDisk(QSaveFile& file)
{
#if defined(Q_OS_UNIX)
    int result = 0;
    do {
        result = ::fsync(file.handle());
    } while (result != 0 && errno == EINTR);
    return result == 0;
#elif defined(Q_OS_WIN)
    return ::_commit(file.handle()) == 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

} // namespace

void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile makes the temporary file beside the target and renames it over the target in one
    // step on commit; leaving this scope uncommitted removes it. It never writes into the target
    // itself: a folder that takes no new file refuses the save.
    QSaveFile file(path);
    // Unbuffered: a write that the file system refuses fails here, not in a flush whose failure
    // QSaveFile would not see (a small file would otherwise sit in the buffer until commit).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        failOn(file, path, "Opening a temporary file for", true);
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0)
            failOn(file, path, "Writing");
        written += step;
    }
    if (!file.flush())
        failOn(file, path, "Flushing");
    if (!syncToDisk(file)) {
        const int systemError = errno;
        fail(path, "Syncing", QString::fromLocal8Bit(std::strerror(systemError)),
             sentenceFor(path, false, QFileDevice::WriteError, systemError));
    }
    const qint64 size = file.size();
    if (size != bytes.size()) {
        fail(path, "Checking", QStringLiteral("%1 of %2 bytes are in the file").arg(size).arg(bytes.size()),
             FileWriteError::kNotSavedMessage);
    }
    if (!file.commit())
        failOn(file, path, "Renaming the temporary file over");
}
