#pragma once

#include "production/repositories/workspace_repository.h"

class SupabaseClient;

// WorkspaceRepository over the back end: the membership row of the signed-in user, and the
// server function bootstrap_workspace. Every error passes on unchanged, but for a creation that
// may have been done (see WorkspaceRepository::createWorkspace).
class SupabaseWorkspaceRepository : public WorkspaceRepository {
public:
    explicit SupabaseWorkspaceRepository(SupabaseClient& client);

    QCoro::Task<std::optional<Workspace>> getCurrentWorkspaceOrNull() override;
    QCoro::Task<Workspace> getCurrentWorkspace() override;
    QCoro::Task<Workspace> createWorkspace(QString name) override;

private:
    SupabaseClient& m_client;
};
