#pragma once

#include <string>
#include <vector>

namespace ulmora::backend {

// Settings of one run of the service, taken from the command line.
struct ServiceOptions {
    int port = 54321;                           // 0: pick a free port and print it
    std::string databaseConnection;             // libpq connection string (no password: PGPASSFILE)
    std::string jwtSecretFile;                  // file holding the HS256 secret
    std::string publishableKey;                 // the key every request carries as `apikey`
    std::string mailDirectory;                  // where e-mails are written; empty: kept in memory
    std::string mailboxTokenFile;               // the secret that opens /local/v1/mail; none: it stays shut
    std::vector<std::string> redirectAllowList; // URL prefixes a confirmation link may lead to
    bool autoConfirm = false;                   // sign-up confirms at once and returns a session
    int accessTokenLifetimeSeconds = 3600;
    // A refresh token used again this soon after it was exchanged answers with its session's current
    // token (as the hosted service does), so that refreshes whose answers were lost are not taken
    // for a stolen token; the parent of the current token does so at any time. Any other reuse
    // ends the session.
    int refreshTokenReuseIntervalSeconds = 10;
    int emailRateLimitSeconds = 60; // at most one e-mail per address within this window
    // Requests per client address and, apart, per e-mail address, as token buckets: each holds this
    // many and fills again over rateLimitWindowSeconds (the hosted service's 30 in 5 minutes).
    int signInRateLimit = 30;       // password sign-ins
    int signUpRateLimit = 30;       // sign-ups
    int recoveryRateLimit = 30;     // recovery codes asked for
    int verificationRateLimit = 30; // recovery codes and confirmation links checked
    int rateLimitWindowSeconds = 300;
    std::string jwtIssuer;           // the `iss` of the tokens made and accepted; empty: this service's own address
    int maxRows = 1000;              // rows per response at most; 0: no cap
    int poolSize = 16;               // database connections
    int httpThreads = 64;            // threads kept ready for new connections
    int maxConnections = 1024;       // connections served at once (a thread each); more wait
    int connectionsPerAddress = 256; // open connections from one client address at most; more are refused
    int requestTimeoutSeconds = 10;  // a request's head and body must have arrived within this
    std::size_t maxBodyBytes = 1024 * 1024; // a body as sent, after the head (chunk framing included)

    // Throws std::invalid_argument with a message naming the bad flag.
    static ServiceOptions parse(int argc, char** argv);
    static std::string usage();
};

} // namespace ulmora::backend
