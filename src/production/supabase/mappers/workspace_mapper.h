#pragma once

#include "production/entities/workspace.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A `workspaces` row. `created_at` must parse, and so must `archived_at` when it is set.
Workspace workspaceFromRow(const nlohmann::ordered_json& row);

// What a `workspace_members` row carries about the member: the role word as stored and the
// embedded profile's full name, each when present. Turning them into a CurrentMember (the
// display-name fallback, the lenient role) belongs to the repository.
struct WorkspaceMemberRow {
    std::optional<QString> role;
    std::optional<QString> profileFullName;
};
WorkspaceMemberRow workspaceMemberFromRow(const nlohmann::ordered_json& row);

// The workspace embedded in a `workspace_members` row under `workspaces` (required).
Workspace workspaceFromMemberRow(const nlohmann::ordered_json& row);
