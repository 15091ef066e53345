#include "direct_reads.h"

#include "crypto.h"
#include "pg_connection_pool.h"
#include "request_identity.h"
#include "rest_query.h"
#include "rest_sql_builder.h"
#include "schema_catalog.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

using namespace ulmora::backend;

DirectReads::DirectReads(const std::string& databaseUrl, const std::string& accessToken)
    : m_pool(std::make_unique<PgConnectionPool>(databaseUrl, 1))
    , m_catalog(std::make_unique<SchemaCatalog>(*m_pool))
    , m_claims(claimsOf(accessToken))
{
    m_role = nlohmann::json::parse(m_claims).value("role", std::string("authenticated"));
}

DirectReads::~DirectReads() = default;

std::string DirectReads::claimsOf(const std::string& accessToken)
{
    const auto first = accessToken.find('.');
    const auto second = first == std::string::npos ? std::string::npos : accessToken.find('.', first + 1);
    if (second == std::string::npos)
        throw std::runtime_error("the access token is not a JWT");
    std::string claims;
    if (!crypto::base64UrlDecode(std::string_view(accessToken).substr(first + 1, second - first - 1), claims))
        throw std::runtime_error("the access token's claims are not base64url");
    return claims;
}

std::vector<DirectReads::Timed> DirectReads::run(const std::vector<Read>& reads)
{
    const auto snapshot = m_catalog->current();
    const RequestIdentity identity{m_role, m_claims};
    std::vector<Timed> timed;
    for (const Read& read : reads) {
        const BuiltStatement statement = RestSqlBuilder(*snapshot).read(read.table, parseRestQuery(read.parameters));
        const auto start = std::chrono::steady_clock::now();
        const long rows = inRequestTransaction(*m_pool, identity, [&](PgConnection& connection) {
            return static_cast<long>(connection.exec(statement.sql, statement.params).rows());
        });
        timed.push_back({std::chrono::steady_clock::now() - start, rows});
    }
    return timed;
}

DirectReads::Timed DirectReads::call(const std::string& function, const std::string& arguments)
{
    const auto snapshot = m_catalog->current();
    const RequestIdentity identity{m_role, m_claims};
    const nlohmann::json parsed = nlohmann::json::parse(arguments);
    std::vector<std::string> keys;
    for (const auto& item : parsed.items())
        keys.push_back(item.key());
    const BuiltStatement statement = RestSqlBuilder(*snapshot).call(function, keys, arguments);
    const auto start = std::chrono::steady_clock::now();
    const long bytes = inRequestTransaction(*m_pool, identity, [&](PgConnection& connection) {
        const auto result = connection.exec(statement.sql, statement.params);
        long size = 0;
        for (int row = 0; row < result.rows(); ++row)
            size += static_cast<long>(PQgetlength(result.raw(), row, 0));
        return size;
    });
    return {std::chrono::steady_clock::now() - start, bytes};
}
