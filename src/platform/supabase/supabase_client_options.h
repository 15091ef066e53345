#pragma once

#include <QString>
#include <QUrl>

#include <QtGlobal>

#include <chrono>
#include <functional>

// The pauses between the rounds of a refresh that failed on the line: the first, then each twice the
// one before, up to the longest, for as long as the line stays down.
struct RefreshRetryPauses {
    std::chrono::milliseconds first{1000};
    std::chrono::milliseconds longest{30000};
};

// How a SupabaseClient reaches its back end and keeps its session.
struct SupabaseClientOptions {
    QUrl url;               // the project's endpoint
    QString publishableKey; // sent as `apikey` with every request

    // The name under which the session is kept; empty: derived from the endpoint, so the sessions
    // of two back ends never mix.
    QString sessionStorageKey;
    // The preferences file that keeps the session where no credential store answers; empty: the
    // user's preferences file of the program.
    QString preferencesFile;
    std::chrono::milliseconds credentialStoreTimeout{3000};

    // A list read whose URL would be longer is split on its longest `in` filter.
    int maxUrlLength = 6000;
    // A transfer that stalls this long counts as a lost connection.
    std::chrono::milliseconds transferTimeout{60000};
    // A refresh of the session that cannot get through (no line, a passing fault of the service) is
    // tried again after these pauses until it does; the session is kept meanwhile. A test shortens
    // them.
    RefreshRetryPauses refreshRetryPauses;

    // The time, in seconds since 1970, that the session's token expiry is judged by; empty: the
    // real time. The expiry is the service's own moment, so it is never the program's clock, which
    // a test may set a day off. A test sets this to reach a token's last minute without waiting.
    std::function<qint64()> secondsSinceEpoch;
};
