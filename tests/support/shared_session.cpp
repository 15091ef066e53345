/*
 * Signs a fresh user in on the process-wide client and gives them a workspace, in that order, so
 * that the creation runs under their session.
 */
#include "support/shared_session.h"

#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/supabase/repositories/supabase_workspace_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/live_client.h"

namespace SharedSession {

Owner signInNewOwner(const QString& tag)
{
    awaitTask(SupabaseInitializer::ensureInitialized(LiveClient::options()));
    Owner owner;
    // Called for the address it writes into owner.email, which the sign-in below needs; the client
    // it returns is dropped.
    LiveClient::signedInClient(tag, &owner.email);
    SupabaseClient& client = SupabaseInitializer::client();
    awaitTask(client.auth().signInWithPassword(owner.email, QString::fromLatin1(LiveClient::kPassword)));
    SupabaseWorkspaceRepository workspaces(client);
    owner.workspaceId = awaitTask(workspaces.createWorkspace(tag + QStringLiteral(" rentals"))).id;
    return owner;
}

} // namespace SharedSession
