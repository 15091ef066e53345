#include "platform/supabase/supabase_client.h"

#include "platform/supabase/backend_error.h"
#include "platform/supabase/connection_error.h"
#include "platform/supabase/session_store.h"
#include "platform/supabase/supabase_auth.h"

#include <QCoreApplication>
#include <QCryptographicHash>

namespace {

// The default storage name: one entry per back end.
QString storageKeyFor(const QUrl& url)
{
    const QByteArray endpoint = url.adjusted(QUrl::StripTrailingSlash).toEncoded();
    return QStringLiteral("supabase-session-") +
           QString::fromLatin1(QCryptographicHash::hash(endpoint, QCryptographicHash::Sha256).toHex().left(16));
}

HttpRequest withCredentials(HttpRequest request, const QString& publishableKey, const QString& accessToken)
{
    request.setHeader("apikey", publishableKey.toUtf8());
    request.setHeader("Authorization", "Bearer " + (accessToken.isEmpty() ? publishableKey : accessToken).toUtf8());
    return request;
}

} // namespace

SupabaseClient::SupabaseClient(SupabaseClientOptions options)
    : m_options(std::move(options))
    , m_transport(m_options.transferTimeout)
{
    if (m_options.sessionStorageKey.isEmpty())
        m_options.sessionStorageKey = storageKeyFor(m_options.url);
    if (m_options.preferencesFile.isEmpty())
        m_options.preferencesFile = SessionStore::defaultPreferencesFile();
    m_store = std::make_unique<SessionStore>(m_options.sessionStorageKey, m_options.preferencesFile,
                                             m_options.credentialStoreTimeout);
    m_auth = std::make_unique<SupabaseAuth>(m_transport, m_options.url, m_options.publishableKey, *m_store,
                                            m_options.secondsSinceEpoch, m_options.refreshRetryPauses);
}

SupabaseClient::~SupabaseClient()
{
    // While the session store and the auth service still exist for the callers resuming with errors.
    // A refresh in the pause between its rounds, and the callers waiting on it, resume when what was
    // posted to the auth service is delivered (what that posts in turn, on the next round); then
    // they end.
    for (int round = 0; round < 8; ++round) {
        abortRequests();
        QCoreApplication::sendPostedEvents(m_auth.get());
        if (!m_auth->isRefreshing())
            break;
    }
}

void SupabaseClient::abortRequests()
{
    m_auth->stopRefreshRetries();
    m_transport.abortAll();
}

QCoro::Task<void> SupabaseClient::start()
{
    co_await m_auth->restoreSession();
}

PostgrestQuery SupabaseClient::from(const QString& table)
{
    return PostgrestQuery(*this, table);
}

QCoro::Task<Json> SupabaseClient::rpc(QString function, Json parameters)
{
    const QByteArray text = co_await rpcText(std::move(function), std::move(parameters));
    co_return parseAnswerBytes(text);
}

QCoro::Task<QByteArray> SupabaseClient::rpcText(QString function, Json parameters)
{
    HttpRequest request;
    request.method = "POST";
    request.url = urlWithQuery(m_options.url, QStringLiteral("/rest/v1/rpc/") + function, {});
    request.setHeader("Accept", "application/json");
    request.setHeader("Content-Type", "application/json");
    request.body = jsonBytes(parameters.is_null() ? Json::object() : parameters);
    HttpResponse response = co_await sendData(std::move(request));
    if (!response.isSuccess())
        throw BackendError::fromResponse(response.status, response.body);
    co_return std::move(response.body);
}

QCoro::Task<QString> SupabaseClient::tokenBeforeSending(QString rejectedToken)
{
    try {
        if (rejectedToken.isEmpty())
            co_return co_await m_auth->validAccessToken();
        co_return co_await m_auth->tokenAfterRejection(std::move(rejectedToken));
    } catch (const ConnectionError& error) {
        // The refresh could not get through, so the request itself never left.
        throw ConnectionError(error.what(), ConnectionError::Delivery::notSent);
    }
}

QCoro::Task<HttpResponse> SupabaseClient::sendData(HttpRequest request)
{
    const QString token = co_await tokenBeforeSending({});
    HttpResponse response = co_await m_transport.send(withCredentials(request, m_options.publishableKey, token));
    // A token the data interface does not take (expired, signed with a key it no longer has, or
    // otherwise refused) is refreshed once and the request sent again; a refresh the service
    // refuses too ends the session.
    if (!token.isEmpty() && response.status == 401) {
        const QString fresh = co_await tokenBeforeSending(token);
        if (!fresh.isEmpty() && fresh != token)
            response = co_await m_transport.send(withCredentials(request, m_options.publishableKey, fresh));
    }
    co_return response;
}
