#pragma once

#include "platform/diagnostics/caught_failure.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A file that could not be written whole. Its text is the sentence the user sees (no space left,
// a folder that is gone or cannot be written to, or that the file could not be saved); its cause
// names the path, the step that failed and the system's reason, for the log.
class FileWriteError : public std::runtime_error, public TracedFailure {
public:
    FileWriteError(const QString& message, QString cause)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_cause(std::move(cause))
    {
    }

    const QString& message() const { return m_message; }
    QString cause() const override { return m_cause; }

    static constexpr const char* kNoSpaceMessage =
        "The file was not saved: there is not enough free space on that drive. Free some space or choose another "
        "folder, then try again.";
    static constexpr const char* kFolderGoneMessage =
        "The file was not saved: the folder no longer exists. Choose another folder, then try again.";
    static constexpr const char* kNotWritableMessage =
        "The file was not saved: that folder or file cannot be written to. Choose another folder, then try again.";
    static constexpr const char* kNotSavedMessage = "The file was not saved. Choose another folder, then try again.";

private:
    QString m_message;
    QString m_cause;
};

// Writes `bytes` as the whole content of the file at `path`, creating it or replacing it. Every file
// the program saves goes through here. The bytes go to a temporary file in the target's folder,
// unbuffered, so that each refusal of the file system is seen as it happens; the file is then
// synced to the disk, its size checked against `bytes`, and only then renamed over the target in one
// step. On any failure the temporary file is removed and whatever was at `path` stays exactly as it
// was; FileWriteError is thrown.
void writeWholeFile(const QString& path, const QByteArray& bytes);
