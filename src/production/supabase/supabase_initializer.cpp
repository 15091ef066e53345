#include "production/supabase/supabase_initializer.h"

#include "build_config.h"
#include "platform/supabase/supabase_client.h"
#include "production/repositories/state_error.h"

#include <QCoreApplication>

#include <memory>

namespace {

bool s_started = false;
std::unique_ptr<SupabaseClient> s_client;

// The client's network objects must go before the application object does.
void releaseClient()
{
    s_client.reset();
}

} // namespace

QString SupabaseInitializer::configurationError()
{
    return QStringLiteral(
        "Supabase is not configured: SUPABASE_URL and/or SUPABASE_PUBLISHABLE_KEY were not supplied at build "
        "time. Configure the build with -DSUPABASE_URL=... -DSUPABASE_PUBLISHABLE_KEY=..., or copy "
        "config/supabase.example.cmake to config/supabase.cmake, fill it in and configure with "
        "cmake -C config/supabase.cmake.");
}

QCoro::Task<void> SupabaseInitializer::ensureInitialized()
{
    SupabaseClientOptions options;
    options.url = QUrl(QString::fromUtf8(BuildConfig::kSupabaseUrl).trimmed());
    options.publishableKey = QString::fromUtf8(BuildConfig::kSupabasePublishableKey).trimmed();
    co_await ensureInitialized(std::move(options));
}

QCoro::Task<void> SupabaseInitializer::ensureInitialized(SupabaseClientOptions options)
{
    if (s_started)
        co_return;
    if (options.url.isEmpty() || options.publishableKey.isEmpty())
        throw StateError(configurationError());

    auto client = std::make_unique<SupabaseClient>(std::move(options));
    co_await client->start();
    if (s_started)
        co_return; // a second start finished first; keep its client
    qAddPostRoutine(releaseClient);
    s_client = std::move(client);
    s_started = true;
}

bool SupabaseInitializer::isInitialized()
{
    return s_started;
}

SupabaseClient& SupabaseInitializer::client()
{
    if (!s_client)
        throw StateError(QStringLiteral("The back-end client has not been started: await "
                                        "SupabaseInitializer::ensureInitialized first."));
    return *s_client;
}
