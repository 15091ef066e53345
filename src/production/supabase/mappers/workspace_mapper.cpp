#include "production/supabase/mappers/workspace_mapper.h"

#include "production/supabase/mappers/row_reading.h"

Workspace workspaceFromRow(const nlohmann::ordered_json& row)
{
    Workspace workspace;
    workspace.id = requiredText(row, "id");
    workspace.name = requiredText(row, "name");
    checkDateTime(row, "created_at");
    checkOptionalDateTime(row, "archived_at");
    return workspace;
}

WorkspaceMemberRow workspaceMemberFromRow(const nlohmann::ordered_json& row)
{
    WorkspaceMemberRow member;
    member.role = optionalText(row, "role");
    if (const auto* profile = optionalObject(row, "profiles"))
        member.profileFullName = optionalText(*profile, "full_name");
    return member;
}

Workspace workspaceFromMemberRow(const nlohmann::ordered_json& row)
{
    return workspaceFromRow(requiredObject(row, "workspaces"));
}
