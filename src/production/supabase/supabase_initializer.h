#pragma once

#include "platform/supabase/supabase_client_options.h"

#include <QCoro/QCoroTask>

class SupabaseClient;

// Starts the one back-end client of the process and gives access to it. Static members only.
class SupabaseInitializer {
public:
    SupabaseInitializer() = delete;

    // Starts the client from the build-time settings SUPABASE_URL and SUPABASE_PUBLISHABLE_KEY
    // once; later calls return at once. Missing settings throw a StateError (configurationError()).
    static QCoro::Task<void> ensureInitialized();
    // The same with explicit settings (the tests' local back end).
    static QCoro::Task<void> ensureInitialized(SupabaseClientOptions options);

    // Set once the client has started; never cleared.
    static bool isInitialized();
    // The shared client; only after ensureInitialized() has completed (else a StateError).
    static SupabaseClient& client();

    // The message of the missing-settings error.
    static QString configurationError();
};
