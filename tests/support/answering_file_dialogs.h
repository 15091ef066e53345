#pragma once

#include "platform/files/file_dialogs.h"

#include <QStringList>

#include <functional>
#include <optional>

// File dialogs that answer with a fixed path, or cancel; they remember what they were asked.
class AnsweringDialogs : public FileDialogs {
public:
    std::optional<QString> answer;     // of the save dialog
    std::optional<QString> openAnswer; // of the open dialog
    QStringList proposed;              // names proposed to the save dialog
    QString openDescription;
    QStringList openExtensions;
    // Runs as the save dialog answers, just before the caller writes the file: a test fills the
    // disk here, after the file's bytes were made.
    std::function<void()> whenSaveAnswered;

    QCoro::Task<std::optional<QString>> chooseSaveFile(QWidget*, QString suggestedName) override
    {
        proposed.append(suggestedName);
        if (whenSaveAnswered)
            whenSaveAnswered();
        // A copy: `co_return answer;` would move out of the member with this compiler.
        std::optional<QString> chosen = answer;
        co_return chosen;
    }
    QCoro::Task<std::optional<QString>> chooseOpenFile(QWidget*, QString description, QStringList extensions) override
    {
        openDescription = description;
        openExtensions = extensions;
        std::optional<QString> chosen = openAnswer;
        co_return chosen;
    }
};
