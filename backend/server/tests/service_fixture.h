#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <libpq-fe.h>

#include <map>
#include <string>

// Helpers of the service tests: an HTTP client of the fixture's service and a superuser
// connection for seeding.
namespace servicetest {

struct Reply {
    int status = 0;
    std::string body;
    httplib::Headers headers;
    nlohmann::ordered_json json() const;
    std::string header(const std::string& name) const;
};

using Headers = std::multimap<std::string, std::string>;

class ServiceClient {
public:
    // `urlKey` names the fixture setting with the service address (SUPABASE_URL, ...).
    explicit ServiceClient(const char* urlKey = "SUPABASE_URL");
    // A client of another service of the fixture's database, at `baseUrl` (http://host:port).
    struct At {
        std::string baseUrl;
    };
    explicit ServiceClient(At service);

    Reply get(const std::string& path, const Headers& headers = {});
    Reply post(const std::string& path, const std::string& body, const Headers& headers = {});
    Reply patch(const std::string& path, const std::string& body, const Headers& headers = {});
    Reply put(const std::string& path, const std::string& body, const Headers& headers = {});

    void setBearer(const std::string& token) { m_bearer = token; }
    // Connects from this loopback address (127.0.0.2, ...) instead of 127.0.0.1: another client
    // address to the service's limits.
    void setSourceAddress(const std::string& address) { m_client.set_interface(address); }
    void setApiKey(const std::string& key) { m_apiKey = key; }
    const std::string& baseUrl() const { return m_baseUrl; }

private:
    httplib::Headers headersFor(const Headers& extra) const;

    std::string m_baseUrl;
    std::string m_apiKey;
    std::string m_bearer;
    httplib::Client m_client;
};

// A superuser session of the fixture's database.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const std::string& sql);
    std::string scalar(const std::string& sql);

private:
    PGconn* m_conn;
};

// The header that opens the local mailbox (/local/v1/mail): the fixture's mailbox token.
Headers mailboxAuthorization();

std::string uniqueName(const std::string& prefix); // prefix + random lower-case suffix
std::string uniqueEmail();
std::string setting(const char* key);
std::string urlEncode(const std::string& text);

// A confirmed user signed in: its access token, refresh token and id.
struct SignedInUser {
    std::string email;
    std::string password;
    std::string id;
    std::string accessToken;
    std::string refreshToken;
};
SignedInUser signUpAndSignIn();

// An HS256 token signed with the fixture's secret.
std::string signToken(const nlohmann::ordered_json& claims);

} // namespace servicetest
