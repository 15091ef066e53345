#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ulmora::backend {
class PgConnectionPool;
class SchemaCatalog;
} // namespace ulmora::backend

// List reads sent straight to the database over libpq, as the local service would run them with
// no cap on the rows of an answer: the same SQL (built by the service's own builder from the read's
// query parameters), in a transaction of its own per read, as the signed-in user (the role and the
// claims of the user's access token). What a client read costs beyond the database's own work
// shows against these figures.
class DirectReads {
public:
    // One list read: the table and its query parameters, as the client sends them (decoded).
    struct Read {
        std::string table;
        std::vector<std::pair<std::string, std::string>> parameters;
    };
    struct Timed {
        std::chrono::duration<double, std::milli> time{};
        long rows = 0;
    };

    // `databaseUrl`: a superuser connection of the back end's database; `accessToken`: the signed-in
    // user's token, whose claims the reads run with.
    DirectReads(const std::string& databaseUrl, const std::string& accessToken);
    ~DirectReads();
    DirectReads(const DirectReads&) = delete;
    DirectReads& operator=(const DirectReads&) = delete;

    // Runs the reads one after another; the time and rows of each.
    std::vector<Timed> run(const std::vector<Read>& reads);

    // Calls a server function with `arguments` (one JSON object) as the service would; the time and
    // the bytes of its answer's text (in `rows`).
    Timed call(const std::string& function, const std::string& arguments);

    // The claims of a token (its payload, as text).
    static std::string claimsOf(const std::string& accessToken);

private:
    std::unique_ptr<ulmora::backend::PgConnectionPool> m_pool;
    std::unique_ptr<ulmora::backend::SchemaCatalog> m_catalog;
    std::string m_role;
    std::string m_claims;
};
