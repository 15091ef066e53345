/*
 * Finds the workspace of the signed-in user through the membership table, and creates one through
 * a server function. getCurrentWorkspace builds on getCurrentWorkspaceOrNull and turns an empty
 * answer into a StateError. Reads are awaited without a guard, so their errors reach the caller as
 * they are.
 */
#include "production/supabase/repositories/supabase_workspace_repository.h"

#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/repositories/state_error.h"
#include "production/supabase/mappers/workspace_mapper.h"
#include "production/supabase/repositories/guarded_call.h"

namespace {

// The server function's answer is the workspace itself, whereas the membership query wraps it in a
// member row; hence the two different readers.
QCoro::Task<Workspace> callBootstrap(SupabaseClient& client, QString name)
{
    Json parameters = Json::object();
    parameters["workspace_name"] = name.toStdString();
    const Json row = co_await client.rpc(QStringLiteral("bootstrap_workspace"), std::move(parameters));
    co_return workspaceFromRow(row);
}

} // namespace

SupabaseWorkspaceRepository::SupabaseWorkspaceRepository(SupabaseClient& client)
    : m_client(client)
{
}

QCoro::Task<std::optional<Workspace>> SupabaseWorkspaceRepository::getCurrentWorkspaceOrNull()
{
    // Requires a signed-in user, as the query needs the user's id. A missing user is an error,
    // while a missing membership gives an empty result.
    const std::optional<AuthUser> user = m_client.auth().currentUser();
    if (!user)
        throw StateError(QStringLiteral("getCurrentWorkspaceOrNull requires a signed-in user."));
    PostgrestQuery query = m_client.from(QStringLiteral("workspace_members"));
    // The workspace is embedded in the membership row. The limit of one keeps maybeSingle from
    // meeting several rows when a user has more than one membership.
    query.select(QStringLiteral("workspaces(*)")).eq(QStringLiteral("profile_id"), user->id).limit(1);
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return workspaceFromMemberRow(*row);
}

QCoro::Task<Workspace> SupabaseWorkspaceRepository::getCurrentWorkspace()
{
    const std::optional<Workspace> workspace = co_await getCurrentWorkspaceOrNull();
    if (!workspace)
        throw StateError(QStringLiteral("The signed-in user is not a member of any workspace yet: create a workspace "
                                        "first (the back-end function bootstrap_workspace creates one)."));
    co_return *workspace;
}

QCoro::Task<Workspace> SupabaseWorkspaceRepository::createWorkspace(QString name)
{
    // The back end gives a user one workspace: sent again after a lost answer, the call returns the
    // workspace the first one made.
    co_return co_await unknownOutcomeTold(callBootstrap(m_client, std::move(name)));
}
