#pragma once

#include <QString>

// Live tests of pages: the pages make their repositories over the process's one shared back-end
// client (SupabaseInitializer), so these helpers start that client against the run's local back
// end and sign users in on it.
namespace LiveSharedSession {

struct Owner {
    QString email;
    QString userId;
    QString workspaceId;
};

// Starts the shared client (once per process), signs out whoever is signed in on it and signs in a
// new user who owns a new workspace, named `workspaceName` or else after the tag.
Owner signInNewOwner(const QString& tag, const QString& workspaceName = {});

} // namespace LiveSharedSession
