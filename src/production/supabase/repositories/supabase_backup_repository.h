#pragma once

#include "production/repositories/backup_repository.h"

class BackendError;
class SupabaseClient;

// BackupRepository over the server function `generate_workspace_backup`, which builds the whole
// backup in the back end and may be called by the workspace's owner only.
class SupabaseBackupRepository : public BackupRepository {
public:
    explicit SupabaseBackupRepository(SupabaseClient& client);

    QCoro::Task<WorkspaceBackupEnvelope> generateWorkspaceBackup(QString workspaceId) override;

    // The sentence for an error answer: the server function's own refusals (code P0001) are told
    // apart by words of their message.
    static QString messageFor(const BackendError& error);

    static constexpr const char* kOwnerOnlyMessage = "Only the workspace owner can download a full account backup.";
    static constexpr const char* kSessionExpiredMessage = "Your session has expired. Please sign in again.";
    static constexpr const char* kFallbackMessage = "Something went wrong generating your backup. Please try again.";

private:
    SupabaseClient& m_client;
};
