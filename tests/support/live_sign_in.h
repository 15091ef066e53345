#pragma once

#include <QString>

#include <memory>

class SupabaseClient;

// How live tests sign in: new users of the run's local back end, signed in on the process's one
// shared client (which the pages use) or on a client of the test's own (repository tests, a second
// run of the program, a client through a proxy or a capped service). Tests of signing in itself
// make their calls by hand.
namespace LiveSignIn {

// The password of every user made here.
inline const char* kPassword = "correct-horse-42";

// A new user with the password kPassword, created through the back end that confirms sign-ups at
// once; the address.
QString newUser(const QString& tag);

// A started client of `url` (the e-mail-confirming back end unless told otherwise), with a session
// storage of its own, on which `email` is signed in.
std::unique_ptr<SupabaseClient> clientOf(const QString& email, const QString& url = {});
// The same for a new user; the address goes to `email` when given.
std::unique_ptr<SupabaseClient> newUserClient(const QString& tag, QString* email = nullptr, const QString& url = {});

// Starts the shared client against `url` (as clientOf) unless it has started already; fails when
// it has started against another address.
void startShared(const QString& url = {});
// Starts the shared client unless it has started, signs out whoever is signed in on it and signs
// `email` in.
void signInShared(const QString& email);

struct Owner {
    QString email;
    QString userId;
    QString workspaceId;
};

// A new user, signed in on the shared client, who owns a new workspace named `workspaceName` or
// else after the tag.
Owner sharedOwner(const QString& tag, const QString& workspaceName = {});

} // namespace LiveSignIn
