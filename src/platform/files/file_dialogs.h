#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

// The system's file dialogs, behind an interface so tests can answer them. Both are non-blocking:
// the caller awaits the answer while the event loop runs; no nested event loop.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // Asks where to save a file, proposing `suggestedName`; no file-type filter. Nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSaveFile(QWidget* parent, QString suggestedName) = 0;

    // Asks for an existing file whose name ends in one of `extensions` ("zip"), the filter described
    // as `description`. Nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseOpenFile(QWidget* parent, QString description,
                                                               QStringList extensions) = 0;

    // The dialogs in use: the system's unless a test installed others.
    static FileDialogs& current();
    // Installs other dialogs; nullptr restores the system's.
    static void setCurrent(std::shared_ptr<FileDialogs> dialogs);
};
