#pragma once

#include <QString>

// The throw-away local back end of this test run (started by the `local_backend` ctest
// fixture). Its settings are read from the KEY=VALUE file named by ULMORA_TEST_BACKEND_ENV.
class LocalBackend {
public:
    static QString url();            // SUPABASE_URL
    static QString publishableKey(); // SUPABASE_PUBLISHABLE_KEY
    static QString databaseUrl();    // DATABASE_URL (a superuser connection, for seeding)

    // Any value of the file; empty when absent.
    static QString value(const QString& key);
};
