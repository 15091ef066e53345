#include "support/live_page_session.h"

#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/supabase/repositories/supabase_workspace_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/live_client.h"

namespace LivePageSession {

Session signInSharedClient(const QString& tag)
{
    Session session;
    awaitTask(SupabaseInitializer::ensureInitialized(LiveClient::options()));
    LiveClient::signedInClient(tag, &session.email);
    SupabaseClient& client = SupabaseInitializer::client();
    awaitTask(client.auth().signInWithPassword(session.email, QString::fromLatin1(LiveClient::kPassword)));
    SupabaseWorkspaceRepository workspaces(client);
    session.workspaceId = awaitTask(workspaces.createWorkspace(tag + QStringLiteral(" rentals"))).id;
    return session;
}

} // namespace LivePageSession
