#include "rest_service.h"

#include "json_depth.h"
#include "nul_characters.h"
#include "pg_error_mapping.h"
#include "record_json.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string_view>
#include <utility>

namespace ulmora::backend {

namespace {

constexpr const char* kObjectType = "application/vnd.pgrst.object+json";
constexpr const char* kListType = "application/json; charset=utf-8";
// Rows of a list answer fetched and written at a time. An answer that can hold no more (a read
// under a cap of that size or less) is read and written whole.
constexpr long long kAnswerPartRows = 1000;
const std::string kFetchPart = "fetch forward " + std::to_string(kAnswerPartRows) + " from _answer";

bool wantsObject(const httplib::Request& req)
{
    return req.get_header_value("Accept").find(kObjectType) != std::string::npos;
}

bool wantsRepresentation(const httplib::Request& req)
{
    return req.get_header_value("Prefer").find("return=representation") != std::string::npos;
}

// Prefer: resolution=ignore-duplicates: an insert leaves out the rows whose key is stored already.
bool ignoresDuplicates(const httplib::Request& req)
{
    return req.get_header_value("Prefer").find("resolution=ignore-duplicates") != std::string::npos;
}

bool wantsExactCount(const httplib::Request& req)
{
    return req.get_header_value("Prefer").find("count=exact") != std::string::npos;
}

// The range of an answer as the hosted service states it: the rows' positions in the whole list
// ("*" for none) and, when counted, the whole list's length; with a count, an answer that holds
// only part of the list is 206, and one that starts beyond its end 416.
struct AnswerRange {
    int status = 200;
    std::string header;
};

AnswerRange answerRange(long long offset, long rows, std::optional<long long> total)
{
    AnswerRange range;
    range.header = rows > 0 ? std::to_string(offset) + "-" + std::to_string(offset + rows - 1) : std::string("*");
    range.header += "/" + (total ? std::to_string(*total) : std::string("*"));
    if (total) {
        if (offset > *total)
            range.status = 416;
        else if (rows < *total)
            range.status = 206;
    }
    return range;
}

std::int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::vector<std::pair<std::string, std::string>> parameters(const httplib::Request& req)
{
    return {req.params.begin(), req.params.end()};
}

ApiError invalidBody(const std::string& why)
{
    return ApiError::rest(400, "PGRST102", "Empty or invalid json", why);
}

nlohmann::json parseBody(const std::string& body)
{
    if (nestsDeeperThan(body, kMaxJsonDepth))
        throw invalidBody("The body nests arrays and objects more than " + std::to_string(kMaxJsonDepth) +
                          " levels deep.");
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded())
        throw invalidBody("The request body is not JSON.");
    if (holdsNul(json))
        throw nulInBody(false);
    return json;
}

std::vector<std::string> objectKeys(const nlohmann::json& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// A large answer is moved into the response, not copied.
void sendJson(httplib::Response& res, int status, std::string body, bool object)
{
    res.status = status;
    res.body = std::move(body);
    res.set_header("Content-Type", object ? "application/vnd.pgrst.object+json; charset=utf-8" : kListType);
}

// A list answer on its way out: the transaction its rows are fetched in and what is written of them.
struct StreamedAnswer {
    explicit StreamedAnswer(PgConnectionPool::Lease leased, std::string_view separator)
        : lease(std::move(leased))
        , writer(separator)
    {
    }
    std::optional<PgConnectionPool::Lease> lease; // given back once the answer is written or abandoned
    RecordArrayWriter writer;
    std::optional<PgResult> fetched; // the first part, fetched before the answer's head was sent
};

// Writes the next part of the answer; false ends the answer early (the connection is closed, so
// the client sees a cut transfer, never a shorter list).
bool writeNextPart(StreamedAnswer& answer, httplib::DataSink& sink)
{
    try {
        PgConnection& connection = **answer.lease;
        PgResult part = answer.fetched ? std::move(*answer.fetched) : connection.exec(kFetchPart);
        answer.fetched.reset();
        std::string text = answer.writer.next(part);
        const bool last = part.rows() < kAnswerPartRows;
        if (last) {
            connection.exec("close _answer");
            connection.exec("commit");
            text += answer.writer.finish();
        }
        if (!text.empty() && !sink.write(text.data(), text.size()))
            return false;
        if (last) {
            answer.lease.reset();
            sink.done();
        }
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "a streamed answer was cut short: %s\n", error.what());
        return false;
    }
}

// A record's JSON text, or JSON null where the statement gave SQL NULL (a null from a function).
std::string_view jsonOfRowView(const PgResult& result, int row)
{
    if (result.isNull(row, 0))
        return "null";
    return {PQgetvalue(result.raw(), row, 0), static_cast<std::size_t>(PQgetlength(result.raw(), row, 0))};
}

std::string jsonOfRow(const PgResult& result, int row)
{
    return std::string(jsonOfRowView(result, row));
}

// The records' texts joined into one array, sized once.
std::string jsonArrayOfRows(const PgResult& result, const std::string& separator)
{
    const int rows = result.rows();
    std::size_t size = 2 + static_cast<std::size_t>(rows) * separator.size();
    for (int row = 0; row < rows; ++row)
        size += jsonOfRowView(result, row).size();
    std::string array;
    array.reserve(size);
    array += '[';
    for (int row = 0; row < rows; ++row) {
        if (row > 0)
            array += separator;
        array += jsonOfRowView(result, row);
    }
    array += ']';
    return array;
}

} // namespace

RestService::RestService(PgConnectionPool& pool, SchemaCatalog& catalog, const RequestAuthenticator& authenticator,
                         int maxRows)
    : m_pool(pool)
    , m_catalog(catalog)
    , m_authenticator(authenticator)
    , m_maxRows(maxRows)
{
}

void RestService::registerRoutes(httplib::Server& server)
{
    server.Post(R"(/rest/v1/rpc/([A-Za-z0-9_]+))", [this](const auto& req, auto& res) { call(req, res); });
    server.Get(R"(/rest/v1/([A-Za-z0-9_]+))", [this](const auto& req, auto& res) { read(req, res, req.matches[1]); });
    server.Post(R"(/rest/v1/([A-Za-z0-9_]+))", [this](const auto& req, auto& res) { insert(req, res); });
    server.Patch(R"(/rest/v1/([A-Za-z0-9_]+))", [this](const auto& req, auto& res) { update(req, res); });
}

RequestIdentity RestService::identify(const httplib::Request& req) const
{
    // cpp-httplib reads form-encoded bodies into the query parameters: refuse them.
    if (req.get_header_value("Content-Type").find("application/x-www-form-urlencoded") != std::string::npos)
        throw ApiError::rest(415, "PGRST107", "The request body must be JSON (Content-Type: application/json)");
    m_authenticator.checkApiKey(req.get_header_value("apikey"), false);
    return m_authenticator.identify(req.get_header_value("Authorization"), nowSeconds());
}

template <class Build>
BuiltStatement RestService::build(Build&& buildWith)
{
    const auto started = std::chrono::steady_clock::now();
    try {
        const auto snapshot = m_catalog.current();
        return buildWith(RestSqlBuilder(*snapshot));
    } catch (const CatalogMiss&) {
        // The schema may have changed since the catalog was read: read it again, once.
        const auto snapshot = m_catalog.refreshedSince(started);
        return buildWith(RestSqlBuilder(*snapshot));
    }
}

RestService::Outcome RestService::run(const RequestIdentity& identity, const BuiltStatement& statement,
                                      bool singleObject, const BuiltStatement* count)
{
    try {
        return inRequestTransaction(m_pool, identity, [&](PgConnection& connection) {
            const PgResult result = connection.exec(statement.sql, statement.params);
            Outcome outcome;
            if (count)
                outcome.total = std::stoll(connection.exec(count->sql, count->params).text(0, 0));
            if (!statement.returnsBody) {
                outcome.rows = result.affectedRows();
                return outcome;
            }
            if (statement.recordPerRow) {
                outcome.rows = result.rows();
                if (!singleObject)
                    outcome.body = recordArrayJson(result, statement.recordSeparator);
                else if (outcome.rows == 1)
                    outcome.body = recordJson(result, 0);
            } else if (statement.oneRowPerRecord) {
                outcome.rows = result.rows();
                if (!singleObject)
                    outcome.body = jsonArrayOfRows(result, statement.recordSeparator);
                else if (outcome.rows == 1)
                    outcome.body = jsonOfRow(result, 0);
            } else {
                outcome.body = result.optionalText(0, 0);
                outcome.rows = std::stol(result.text(0, 1));
            }
            if (singleObject && outcome.rows != 1)
                // Thrown inside the transaction, so a write that touched the wrong number of rows is undone.
                throw ApiError::rest(406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                                     "The result contains " + std::to_string(outcome.rows) + " rows");
            return outcome;
        });
    } catch (const PgError& error) {
        throw toApiError(error, identity.anonymous());
    }
}

bool RestService::answerRangeRead(const httplib::Request& req, httplib::Response& res)
{
    static const std::regex path(R"(/rest/v1/([A-Za-z0-9_]+))");
    std::smatch match;
    if (req.method != "GET" || !req.has_header("Range") || !std::regex_match(req.path, match, path))
        return false;
    read(req, res, match[1]);
    return true;
}

void RestService::read(const httplib::Request& req, httplib::Response& res, const std::string& table)
{
    const auto identity = identify(req);
    RestQuery query = parseRestQuery(parameters(req));
    if (req.has_header("Range"))
        applyRangeHeader(req.get_header_value("Range"), query);
    if (m_maxRows > 0)
        query.limit = query.limit ? std::min<long long>(*query.limit, m_maxRows) : m_maxRows;
    const bool object = wantsObject(req);
    const auto statement = build([&](const RestSqlBuilder& b) { return b.read(table, query); });
    std::optional<BuiltStatement> count;
    if (wantsExactCount(req) && !object)
        count = build([&](const RestSqlBuilder& b) { return b.count(table, query); });
    if (!object && !(query.limit && *query.limit <= kAnswerPartRows)) {
        streamRead(identity, query, statement, count ? &*count : nullptr, res);
        return;
    }
    auto outcome = run(identity, statement, object, count ? &*count : nullptr);
    const AnswerRange range = answerRange(query.offset, outcome.rows, outcome.total);
    res.set_header("Content-Range", range.header);
    if (range.status == 416)
        throw ApiError::rest(416, "PGRST103", "Requested range not satisfiable",
                             "An offset of " + std::to_string(query.offset) + " was requested, but there are only " +
                                 std::to_string(*outcome.total) + " rows.");
    sendJson(res, range.status, std::move(outcome.body).value_or("[]"), object);
}

// The rows come from a cursor, a part at a time, and each part is written as it comes, so that the
// service holds one part of a long answer, never all of it. The answer's head (status and range)
// goes before its rows, so their number is known first: from the list's count when it was asked
// for, else from the first part when that is the last, else counted. The transaction is
// repeatable-read, so the count and the cursor see the same rows.
void RestService::streamRead(const RequestIdentity& identity, const RestQuery& query, const BuiltStatement& statement,
                             const BuiltStatement* count, httplib::Response& res)
{
    std::shared_ptr<StreamedAnswer> answer;
    long rows = 0;
    std::optional<long long> total;
    try {
        answer = std::make_shared<StreamedAnswer>(beginTransaction(m_pool, "begin isolation level repeatable read"),
                                                  statement.recordSeparator);
        PgConnection& connection = **answer->lease;
        actAs(connection, identity);
        connection.exec("declare _answer no scroll cursor for " + statement.sql, statement.params);
        answer->fetched = connection.exec(kFetchPart);
        if (count)
            total = std::stoll(connection.exec(count->sql, count->params).text(0, 0));
        if (answer->fetched->rows() < kAnswerPartRows)
            rows = answer->fetched->rows();
        else if (total)
            rows = static_cast<long>(std::clamp<long long>(*total - query.offset, 0, query.limit.value_or(*total)));
        else
            rows = std::stol(
                connection.exec("select count(*) from (" + statement.sql + ") _rows", statement.params).text(0, 0));
    } catch (const PgError& error) {
        throw toApiError(error, identity.anonymous());
    }
    const AnswerRange range = answerRange(query.offset, rows, total);
    res.set_header("Content-Range", range.header);
    if (range.status == 416)
        throw ApiError::rest(416, "PGRST103", "Requested range not satisfiable",
                             "An offset of " + std::to_string(query.offset) + " was requested, but there are only " +
                                 std::to_string(*total) + " rows.");
    if (answer->fetched->rows() < kAnswerPartRows) {
        // All of it came in the first part: written whole, as a short answer always is.
        std::string body = answer->writer.next(*answer->fetched);
        body += answer->writer.finish();
        try {
            (*answer->lease)->exec("close _answer");
            (*answer->lease)->exec("commit");
        } catch (const PgError& error) {
            throw toApiError(error, identity.anonymous());
        }
        sendJson(res, range.status, std::move(body), false);
        return;
    }
    res.status = range.status;
    res.set_chunked_content_provider(
        kListType, [answer](std::size_t, httplib::DataSink& sink) { return writeNextPart(*answer, sink); },
        [answer](bool) { answer->lease.reset(); });
}

void RestService::insert(const httplib::Request& req, httplib::Response& res)
{
    const auto identity = identify(req);
    const std::string table = req.matches[1];
    const RestQuery query = parseRestQuery(parameters(req));
    const auto body = parseBody(req.body);
    std::vector<std::string> columns;
    std::string rows;
    if (body.is_object()) {
        columns = objectKeys(body);
        rows = "[" + req.body + "]";
    } else if (body.is_array() && !body.empty()) {
        for (const auto& row : body) {
            if (!row.is_object())
                throw invalidBody("Every element of the array must be an object.");
            for (const auto& key : objectKeys(row))
                if (std::find(columns.begin(), columns.end(), key) == columns.end())
                    columns.push_back(key);
        }
        rows = req.body;
    } else {
        throw invalidBody("The body must be an object or a non-empty array of objects.");
    }
    if (columns.empty())
        throw invalidBody("The body names no column.");
    const bool object = wantsObject(req);
    const bool representation = wantsRepresentation(req);
    const bool ignoreDuplicates = ignoresDuplicates(req);
    const auto statement = build([&](const RestSqlBuilder& b) {
        return b.insert(table, columns, rows, query.select, representation, ignoreDuplicates, query.onConflict);
    });
    auto outcome = run(identity, statement, object && representation);
    if (!representation) {
        res.status = 201;
        return;
    }
    sendJson(res, 201, std::move(outcome.body).value_or("[]"), object);
}

void RestService::update(const httplib::Request& req, httplib::Response& res)
{
    const auto identity = identify(req);
    const std::string table = req.matches[1];
    const RestQuery query = parseRestQuery(parameters(req));
    const auto body = parseBody(req.body);
    if (!body.is_object() || body.empty())
        throw invalidBody("The body must be an object naming the columns to change.");
    const auto columns = objectKeys(body);
    const bool object = wantsObject(req);
    const bool representation = wantsRepresentation(req);
    const auto statement = build([&](const RestSqlBuilder& b) {
        return b.update(table, columns, req.body, query.filters, query.select, representation);
    });
    auto outcome = run(identity, statement, object && representation);
    if (!representation) {
        res.status = 204;
        return;
    }
    sendJson(res, 200, std::move(outcome.body).value_or("[]"), object);
}

void RestService::call(const httplib::Request& req, httplib::Response& res)
{
    const auto identity = identify(req);
    const std::string function = req.matches[1];
    const std::string text = req.body.empty() ? std::string("{}") : req.body;
    const auto body = parseBody(text);
    if (!body.is_object())
        throw invalidBody("The arguments must be one JSON object.");
    const auto keys = objectKeys(body);
    const bool object = wantsObject(req);
    const auto statement = build([&](const RestSqlBuilder& b) { return b.call(function, keys, text); });
    auto outcome = run(identity, statement, object);
    if (!statement.returnsBody) {
        res.status = 204;
        return;
    }
    sendJson(res, 200, std::move(outcome.body).value_or("null"), object);
}

} // namespace ulmora::backend
