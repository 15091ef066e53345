#pragma once

#include "platform/supabase/json_bytes.h"
#include "platform/supabase/supabase_client_options.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <utility>

class SupabaseClient;

// Clients of the run's local back end for live tests. Every client gets a session storage of its
// own (in a folder of this test process), unless two clients are meant to share one, as two runs
// of the program on one machine do.
namespace LiveClient {

// Settings for a client of `url` (the e-mail-confirming back end unless told otherwise). Clients
// made with the same `storageName` share their stored session; an empty name is a fresh one.
SupabaseClientOptions options(const QString& url = {}, const QString& storageName = {});

// The back end that confirms sign-ups at once; the one whose access tokens live 2 seconds.
QString autoConfirmUrl();
QString shortTokenUrl();

// An address nobody has used yet in this run.
QString uniqueEmail(const QString& tag);
inline const char* kPassword = "correct-horse-42";

// A started client of `url` with a new user (created through the auto-confirming back end, with the
// password kPassword) signed in. The address goes to `email` when given.
std::unique_ptr<SupabaseClient> signedInClient(const QString& tag, QString* email = nullptr, const QString& url = {});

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
