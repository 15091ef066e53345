#pragma once

#include "platform/supabase/http_transport.h"
#include "platform/supabase/json_bytes.h"
#include "platform/supabase/postgrest_query.h"
#include "platform/supabase/supabase_client_options.h"

#include <QCoro/QCoroTask>

#include <memory>

class SessionStore;
class SupabaseAuth;

// The client of the back end: its authentication service (auth()), its REST data interface (from())
// and its server functions (rpc()). Every call runs on the user-interface thread and is awaited.
// Requests carry the publishable key and the signed-in user's access token; a request whose token
// the back end refused (401) is sent once more after a refresh.
class SupabaseClient {
public:
    explicit SupabaseClient(SupabaseClientOptions options);
    ~SupabaseClient();
    SupabaseClient(const SupabaseClient&) = delete;
    SupabaseClient& operator=(const SupabaseClient&) = delete;

    // Restores the session kept from an earlier run, if any.
    QCoro::Task<void> start();

    SupabaseAuth& auth() { return *m_auth; }
    const SupabaseClientOptions& options() const { return m_options; }

    PostgrestQuery from(const QString& table);
    // Calls a server function with its named parameters; the answer as the function returned it.
    // An error answer throws BackendError.
    QCoro::Task<Json> rpc(QString function, Json parameters);
    // The same, the answer left as the JSON text it came as: for an answer too large to be held
    // parsed all at once (the account backup), which its reader takes apart as it needs.
    QCoro::Task<QByteArray> rpcText(QString function, Json parameters);

    // Sends a request of the data interface (path below /rest/v1/) with the key and token headers.
    QCoro::Task<HttpResponse> sendData(HttpRequest request);

    // Aborts every request in flight, and the retries of a refresh that could not get through; each
    // caller gets ConnectionError at once. For the end of the program, so no work is left waiting
    // on an answer. The client stays usable.
    void abortRequests();

private:
    // The access token for a request of the data interface: the current one, or after the back end
    // refused `rejectedToken`, a fresh one. A refresh that cannot get through fails as a request
    // that never left.
    QCoro::Task<QString> tokenBeforeSending(QString rejectedToken);

    SupabaseClientOptions m_options;
    HttpTransport m_transport;
    std::unique_ptr<SessionStore> m_store;
    std::unique_ptr<SupabaseAuth> m_auth;
};
