#include "support/live_sign_in.h"

#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/supabase/repositories/supabase_workspace_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/live_client.h"

#include <stdexcept>

namespace LiveSignIn {

QString newUser(const QString& tag)
{
    const QString address = LiveClient::uniqueEmail(tag);
    SupabaseClient creator(LiveClient::options(LiveClient::autoConfirmUrl()));
    awaitTask(creator.start());
    const SignUpResult result = awaitTask(creator.auth().signUp(address, QString::fromLatin1(kPassword), QString()));
    if (!result.session)
        throw std::runtime_error("The auto-confirming back end gave no session at sign-up.");
    return address;
}

std::unique_ptr<SupabaseClient> clientOf(const QString& email, const QString& url)
{
    auto client = std::make_unique<SupabaseClient>(LiveClient::options(url));
    awaitTask(client->start());
    awaitTask(client->auth().signInWithPassword(email, QString::fromLatin1(kPassword)));
    return client;
}

std::unique_ptr<SupabaseClient> newUserClient(const QString& tag, QString* email, const QString& url)
{
    const QString address = newUser(tag);
    if (email)
        *email = address;
    return clientOf(address, url);
}

void startShared(const QString& url)
{
    const SupabaseClientOptions options = LiveClient::options(url);
    if (SupabaseInitializer::isInitialized()) {
        if (SupabaseInitializer::client().options().url != options.url)
            throw std::logic_error("The shared client has started against another address.");
        return;
    }
    awaitTask(SupabaseInitializer::ensureInitialized(options));
}

void signInShared(const QString& email)
{
    if (!SupabaseInitializer::isInitialized())
        startShared();
    SupabaseAuth& auth = SupabaseInitializer::client().auth();
    if (auth.currentUser())
        awaitTask(auth.signOut());
    awaitTask(auth.signInWithPassword(email, QString::fromLatin1(kPassword)));
}

Owner sharedOwner(const QString& tag, const QString& workspaceName)
{
    Owner owner;
    owner.email = newUser(tag);
    signInShared(owner.email);
    SupabaseClient& client = SupabaseInitializer::client();
    owner.userId = client.auth().currentUser()->id;
    SupabaseWorkspaceRepository workspaces(client);
    owner.workspaceId = awaitTask(workspaces.createWorkspace(workspaceName.isEmpty() ? tag + QStringLiteral(" rentals")
                                                                                     : workspaceName))
                            .id;
    return owner;
}

} // namespace LiveSignIn
