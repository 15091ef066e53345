#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A file that could not be written; the message names the path and the system's reason.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes `bytes` as the whole content of the file at `path`, creating it or replacing it. The new
// content goes to a temporary file beside it first and takes the old file's place only once it is
// complete, so a failed write leaves an existing file as it was. Throws FileWriteError.
void writeWholeFile(const QString& path, const QByteArray& bytes);
