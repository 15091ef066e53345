#include "service_fixture.h"

#include "crypto.h"
#include "jwt_codec.h"
#include "support/local_backend.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace servicetest {

namespace {

std::string hostOf(const std::string& url)
{
    return url; // httplib::Client takes "http://host:port"
}

} // namespace

nlohmann::ordered_json Reply::json() const
{
    return nlohmann::ordered_json::parse(body);
}

std::string Reply::header(const std::string& name) const
{
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

std::string setting(const char* key)
{
    return LocalBackend::value(QString::fromLatin1(key)).toStdString();
}

ServiceClient::ServiceClient(const char* urlKey)
    : m_baseUrl(setting(urlKey))
    , m_apiKey(setting("SUPABASE_PUBLISHABLE_KEY"))
    , m_client(hostOf(m_baseUrl))
{
    if (m_baseUrl.empty())
        throw std::runtime_error(std::string("the fixture has no ") + urlKey);
    m_client.set_read_timeout(30);
}

ServiceClient::ServiceClient(At service)
    : m_baseUrl(std::move(service.baseUrl))
    , m_apiKey(setting("SUPABASE_PUBLISHABLE_KEY"))
    , m_client(hostOf(m_baseUrl))
{
    m_client.set_read_timeout(30);
}

httplib::Headers ServiceClient::headersFor(const Headers& extra) const
{
    httplib::Headers headers;
    if (!m_apiKey.empty())
        headers.emplace("apikey", m_apiKey);
    if (!m_bearer.empty())
        headers.emplace("Authorization", "Bearer " + m_bearer);
    for (const auto& [k, v] : extra)
        headers.emplace(k, v);
    return headers;
}

namespace {

Reply toReply(const httplib::Result& result)
{
    if (!result)
        throw std::runtime_error("no answer from the service: " + httplib::to_string(result.error()));
    return Reply{result->status, result->body, result->headers};
}

} // namespace

Reply ServiceClient::get(const std::string& path, const Headers& headers)
{
    return toReply(m_client.Get(path.c_str(), headersFor(headers)));
}

Reply ServiceClient::post(const std::string& path, const std::string& body, const Headers& headers)
{
    return toReply(m_client.Post(path.c_str(), headersFor(headers), body, "application/json"));
}

Reply ServiceClient::patch(const std::string& path, const std::string& body, const Headers& headers)
{
    return toReply(m_client.Patch(path.c_str(), headersFor(headers), body, "application/json"));
}

Reply ServiceClient::put(const std::string& path, const std::string& body, const Headers& headers)
{
    return toReply(m_client.Put(path.c_str(), headersFor(headers), body, "application/json"));
}

Database::Database()
    : m_conn(PQconnectdb(setting("DATABASE_URL").c_str()))
{
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw std::runtime_error("cannot connect to the fixture's database");
}

Database::~Database()
{
    PQfinish(m_conn);
}

void Database::exec(const std::string& sql)
{
    PGresult* result = PQexec(m_conn, sql.c_str());
    const auto status = PQresultStatus(result);
    const std::string error = PQresultErrorMessage(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error("seeding failed: " + error);
}

std::string Database::scalar(const std::string& sql)
{
    PGresult* result = PQexec(m_conn, sql.c_str());
    if (PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) != 1) {
        const std::string error = PQresultErrorMessage(result);
        PQclear(result);
        throw std::runtime_error("query failed: " + error);
    }
    std::string value = PQgetvalue(result, 0, 0);
    PQclear(result);
    return value;
}

namespace {

std::string secretOfFile(const char* key)
{
    std::ifstream in(setting(key));
    std::stringstream text;
    text << in.rdbuf();
    std::string secret = text.str();
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == ' '))
        secret.pop_back();
    return secret;
}

} // namespace

Headers mailboxAuthorization()
{
    return {{"Authorization", "Bearer " + secretOfFile("MAILBOX_TOKEN_FILE")}};
}

std::string uniqueName(const std::string& prefix)
{
    static std::mt19937_64 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    std::string name = prefix;
    for (int i = 0; i < 10; ++i)
        name.push_back(letters[random() % 26]);
    return name;
}

std::string uniqueEmail()
{
    return uniqueName("user_") + "@example.test";
}

std::string urlEncode(const std::string& text)
{
    return httplib::detail::encode_query_param(text);
}

SignedInUser signUpAndSignIn()
{
    ServiceClient auto_confirm("SUPABASE_URL_AUTO_CONFIRM");
    SignedInUser user;
    user.email = uniqueEmail();
    user.password = "correct horse 1";
    const auto reply =
        auto_confirm.post("/auth/v1/signup", nlohmann::json{{"email", user.email}, {"password", user.password}}.dump());
    if (reply.status != 200)
        throw std::runtime_error("sign-up failed: " + reply.body);
    const auto session = reply.json();
    user.id = session["user"]["id"].get<std::string>();
    user.accessToken = session["access_token"].get<std::string>();
    user.refreshToken = session["refresh_token"].get<std::string>();
    return user;
}

std::string signToken(const nlohmann::ordered_json& claims)
{
    return ulmora::backend::JwtCodec(secretOfFile("JWT_SECRET_FILE")).sign(claims);
}

} // namespace servicetest
