#pragma once

#include "platform/files/file_dialogs.h"

#include <QStringList>

#include <memory>
#include <optional>

// Stands in for the system's file dialogs: the save dialog answers with `saveAnswer` (nothing is a
// cancel) and remembers every proposed name; the open dialog is always cancelled. Installed for
// the life of one `Installed`.
class AnsweringFileDialogs : public FileDialogs {
public:
    std::optional<QString> saveAnswer;
    QStringList proposedNames;

    QCoro::Task<std::optional<QString>> chooseSaveFile(QWidget*, QString suggestedName) override
    {
        proposedNames.append(suggestedName);
        co_return saveAnswer;
    }
    QCoro::Task<std::optional<QString>> chooseOpenFile(QWidget*, QString, QStringList) override
    {
        co_return std::nullopt;
    }

    // Installs fresh dialogs and restores the system's when it goes.
    class Installed {
    public:
        Installed()
            : m_dialogs(std::make_shared<AnsweringFileDialogs>())
        {
            FileDialogs::setCurrent(m_dialogs);
        }
        ~Installed() { FileDialogs::setCurrent(nullptr); }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;

        AnsweringFileDialogs* operator->() const { return m_dialogs.get(); }

    private:
        std::shared_ptr<AnsweringFileDialogs> m_dialogs;
    };
};
