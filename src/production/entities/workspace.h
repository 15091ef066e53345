#pragma once

#include "production/entities/enumerations.h"

#include <QString>

#include <optional>

// The landlord's business that owns every record.
struct Workspace {
    QString id;
    QString name;
};

// The signed-in user as a member of the current workspace.
struct CurrentMember {
    QString displayName; // never empty
    std::optional<WorkspaceRole> role;
};
