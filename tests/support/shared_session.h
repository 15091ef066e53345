#pragma once

#include <QString>

// Live page tests: pages take their repositories from the program's one shared client, so the
// tests sign a user in on that client.
namespace SharedSession {

struct Owner {
    QString email;
    QString workspaceId;
};

// Starts the shared client against the local back end (once per process), signs a new user in on
// it and creates a workspace the user owns.
Owner signInNewOwner(const QString& tag);

} // namespace SharedSession
