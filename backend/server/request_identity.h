#pragma once

#include "jwt_codec.h"
#include "pg_connection_pool.h"

#include <cstdint>
#include <string>

namespace ulmora::backend {

// Who a data request runs as: the database role and the verified claims set for its transaction.
struct RequestIdentity {
    std::string role = "anon";
    std::string claims = R"({"role":"anon"})";
    bool anonymous() const { return role == "anon"; }
};

// Checks the `apikey` header and turns the Authorization header into an identity.
class RequestAuthenticator {
public:
    RequestAuthenticator(const JwtCodec& codec, std::string publishableKey);

    // 401 unless the key is the publishable key.
    void checkApiKey(const std::string& apikey, bool authService) const;

    // No Authorization header, a non-bearer one, or the publishable key as bearer: anon.
    // A bearer token that is not a valid, unexpired token of ours: 401.
    RequestIdentity identify(const std::string& authorization, std::int64_t nowSeconds) const;

private:
    const JwtCodec& m_codec;
    std::string m_publishableKey;
};

// Makes the rest of the connection's transaction run as the request's role with its claims set.
void actAs(PgConnection& connection, const RequestIdentity& identity);

// Runs `work` in one transaction as the request's role with its claims set.
template <class Work>
auto inRequestTransaction(PgConnectionPool& pool, const RequestIdentity& identity, Work&& work)
{
    return inTransaction(pool, [&](PgConnection& connection) {
        actAs(connection, identity);
        return work(connection);
    });
}

} // namespace ulmora::backend
