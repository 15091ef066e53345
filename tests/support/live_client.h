#pragma once

#include "platform/supabase/json_bytes.h"
#include "platform/supabase/supabase_client_options.h"

#include <QList>
#include <QString>

#include <chrono>
#include <utility>

// The run's local back end for live tests: the settings of its clients, its mailbox and its
// database. Every client gets a session storage of its own (in a folder of this test process),
// unless two clients are meant to share one, as two runs of the program on one machine do. Users
// are made and signed in through LiveSignIn (live_sign_in.h).
namespace LiveClient {

// Settings for a client of `url` (the e-mail-confirming back end unless told otherwise). Clients
// made with the same `storageName` share their stored session; an empty name is a fresh one.
SupabaseClientOptions options(const QString& url = {}, const QString& storageName = {});

// The back end that confirms sign-ups at once; the one whose access tokens live 2 seconds.
QString autoConfirmUrl();
QString shortTokenUrl();

// An address nobody has used yet in this run.
QString uniqueEmail(const QString& tag);

// The e-mails of the local mailbox to `address`, newest first (a JSON array).
Json mailTo(const QString& address);
// The recovery code of the newest e-mail to `address` that carries one; empty when none.
QString latestRecoveryCode(const QString& address);
// The confirmation link of the newest e-mail to `address` that carries one; empty when none.
QString latestConfirmationLink(const QString& address);
// Sends a GET request (following redirects) and returns the HTTP status.
int httpGet(const QString& url);

// Runs SQL as the database superuser through psql (for seeding what the program cannot write).
// Each variable is available in `sql` as :'name', quoted as a literal by psql. Fails when psql has
// not finished within `timeout`.
void runSql(const QString& sql, const QList<std::pair<QString, QString>>& variables = {},
            std::chrono::milliseconds timeout = std::chrono::minutes(1));

} // namespace LiveClient
