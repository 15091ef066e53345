#pragma once

#include <QString>

// Page tests against the run's local back end: pages take their repositories from the program's
// one shared client, so that client is started and a new user, who owns a new workspace, is signed
// in on it. Once per test process.
namespace LivePageSession {

struct Session {
    QString email;
    QString workspaceId;
};

Session signInSharedClient(const QString& tag);

} // namespace LivePageSession
