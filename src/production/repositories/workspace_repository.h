#pragma once

#include "production/entities/workspace.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The signed-in user's workspace. Errors pass on unchanged (no failure type of its own).
class WorkspaceRepository {
public:
    virtual ~WorkspaceRepository() = default;

    // Nothing when the signed-in user is not a member of any workspace.
    virtual QCoro::Task<std::optional<Workspace>> getCurrentWorkspaceOrNull() = 0;
    // A StateError when the signed-in user has no workspace yet.
    virtual QCoro::Task<Workspace> getCurrentWorkspace() = 0;
    // A creation whose answer was lost after it may have been done throws a RepositoryFailure whose
    // outcome is unknown; called again, it returns the workspace already made.
    virtual QCoro::Task<Workspace> createWorkspace(QString name) = 0;
};
