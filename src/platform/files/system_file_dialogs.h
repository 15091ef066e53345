#pragma once

#include "platform/files/file_dialogs.h"

// The platform's file dialogs, opened window-modal with QFileDialog::open. The save dialog starts in
// SaveFolder::start().
class SystemFileDialogs : public FileDialogs {
public:
    QCoro::Task<std::optional<QString>> chooseSaveFile(QWidget* parent, QString suggestedName) override;
    QCoro::Task<std::optional<QString>> chooseOpenFile(QWidget* parent, QString description,
                                                       QStringList extensions) override;

    // The name filter for the open dialog: "Ulmora backup (*.zip)".
    static QString nameFilter(const QString& description, const QStringList& extensions);
};
