#pragma once

#include <QString>

// Live page tests: pages take their repositories from the process's one shared back-end client.
namespace SharedClientOwner {

// Starts the shared client (SupabaseInitializer) against the run's local back end once, signs a new
// user in on it and creates a workspace the user owns; returns the workspace's id.
QString signInNewOwner(const QString& tag);

} // namespace SharedClientOwner
