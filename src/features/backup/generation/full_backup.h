#pragma once

#include "features/backup/domain/backup_package_builder.h"
#include "platform/ui/scoped_task.h"
#include "production/repositories/backup_repository.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// How far a full backup has come.
struct BackupProgress {
    enum class Stage {
        reading,     // the back end assembles the data and sends it
        writing,     // the data files and backup.json are written and compressed: `done` of `total` rows
        compressing, // the files are packed into the archive
        verifying,   // the archive is read back and checked, a part at a time
    };
    Stage stage = Stage::reading;
    qint64 done = 0;
    qint64 total = 0;
};

using BackupProgressFunction = std::function<void(const BackupProgress&)>;

// The rows written between two looks at the event loop: a few tenths of a second of work.
inline constexpr qint64 kBackupRowsPerStep = 5000;

// Makes the full account backup of a workspace as the Backup page offers it: the back end assembles
// the data, the package is written from it a few thousand rows at a time, then read back and checked
// a part at a time (the event loop runs between the parts, so the window stays live and `progress`
// is seen). The package,
// or nothing when it failed the check. The work runs in `scope`: once that ends (the page is left), it
// stops at its next step. Failures of the back end are BackupFailure; a package that cannot be encoded
// throws std::runtime_error.
ScopedTask<std::optional<BackupPackage>> makeFullBackup(TaskScope& scope, std::shared_ptr<BackupRepository> backups,
                                                        QString workspaceId, QString workspaceName,
                                                        BackupProgressFunction progress);
