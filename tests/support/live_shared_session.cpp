#include "support/live_shared_session.h"

#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/supabase/repositories/supabase_workspace_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/live_client.h"

namespace LiveSharedSession {

Owner signInNewOwner(const QString& tag, const QString& workspaceName)
{
    awaitTask(SupabaseInitializer::ensureInitialized(LiveClient::options()));
    Owner owner;
    // Creates the user (through the auto-confirming back end); that client is not needed further.
    LiveClient::signedInClient(tag, &owner.email);
    SupabaseClient& client = SupabaseInitializer::client();
    if (client.auth().currentUser())
        awaitTask(client.auth().signOut());
    awaitTask(client.auth().signInWithPassword(owner.email, QString::fromLatin1(LiveClient::kPassword)));
    owner.userId = client.auth().currentUser()->id;
    SupabaseWorkspaceRepository workspaces(client);
    owner.workspaceId = awaitTask(workspaces.createWorkspace(workspaceName.isEmpty() ? tag + QStringLiteral(" rentals")
                                                                                     : workspaceName))
                            .id;
    return owner;
}

} // namespace LiveSharedSession
