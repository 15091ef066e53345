#pragma once

#include "http.h"
#include "request_identity.h"
#include "rest_sql_builder.h"
#include "schema_catalog.h"

namespace ulmora::backend {

// The data interface: /rest/v1/<table> (GET, POST, PATCH) and /rest/v1/rpc/<function> (POST).
class RestService {
public:
    RestService(PgConnectionPool& pool, SchemaCatalog& catalog, const RequestAuthenticator& authenticator, int maxRows);

    void registerRoutes(httplib::Server& server);

    // GET of a table whose request carries a PostgREST `Range` header: cpp-httplib refuses
    // every Range that is not a byte range (416) before routing, so its error handler brings
    // such requests here. True when it answered.
    bool answerRangeRead(const httplib::Request& req, httplib::Response& res);

private:
    void read(const httplib::Request& req, httplib::Response& res, const std::string& table);
    void insert(const httplib::Request& req, httplib::Response& res);
    void update(const httplib::Request& req, httplib::Response& res);
    void call(const httplib::Request& req, httplib::Response& res);

    RequestIdentity identify(const httplib::Request& req) const;
    template <class Build>
    BuiltStatement build(Build&& buildWith);
    struct Outcome {
        std::optional<std::string> body;
        long rows = 0;
        std::optional<long long> total; // of a read that asked for its count
    };
    // Runs `statement`, and `count` in the same transaction when given.
    Outcome run(const RequestIdentity& identity, const BuiltStatement& statement, bool singleObject,
                const BuiltStatement* count = nullptr);
    // Answers a list read that may hold more rows than one part of an answer, writing its rows as
    // they are fetched (see rest_service.cpp).
    void streamRead(const RequestIdentity& identity, const RestQuery& query, const BuiltStatement& statement,
                    const BuiltStatement* count, httplib::Response& res);

    PgConnectionPool& m_pool;
    SchemaCatalog& m_catalog;
    const RequestAuthenticator& m_authenticator;
    int m_maxRows; // 0: no cap
};

} // namespace ulmora::backend
