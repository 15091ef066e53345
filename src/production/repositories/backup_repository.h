#pragma once

#include "production/entities/workspace_backup_envelope.h"

#include <QString>

#include <QCoro/QCoroTask>

// The full account backup of a workspace: every table's rows as the back end exports them.
// Failures are BackupFailure.
class BackupRepository {
public:
    virtual ~BackupRepository() = default;

    virtual QCoro::Task<WorkspaceBackupEnvelope> generateWorkspaceBackup(QString workspaceId) = 0;
};
