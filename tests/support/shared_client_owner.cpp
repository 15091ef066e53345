#include "support/shared_client_owner.h"

#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/supabase/repositories/supabase_workspace_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/live_client.h"

namespace SharedClientOwner {

QString signInNewOwner(const QString& tag)
{
    awaitTask(SupabaseInitializer::ensureInitialized(LiveClient::options()));
    QString email;
    LiveClient::signedInClient(tag, &email); // creates the user
    SupabaseClient& client = SupabaseInitializer::client();
    awaitTask(client.auth().signInWithPassword(email, QString::fromLatin1(LiveClient::kPassword)));
    SupabaseWorkspaceRepository workspaces(client);
    return awaitTask(workspaces.createWorkspace(tag + QStringLiteral(" rentals"))).id;
}

} // namespace SharedClientOwner
