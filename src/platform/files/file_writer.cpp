#include "platform/files/file_writer.h"

#include <QSaveFile>

namespace {

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    throw FileWriteError(QStringLiteral("Could not write %1: %2").arg(path, reason).toStdString());
}

} // namespace

void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Targets in folders where no temporary file can be made are written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        fail(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(path, reason);
    }
    if (!file.commit())
        fail(path, file.errorString());
}
