/*
 * Collects the parts of one table request through chained calls, then runs it as a list, as
 * exactly one row or as at most one row. The builder calls only record state; parametersWith()
 * turns it into query parameters and request() adds method, headers and body. run() hands list
 * reads to ListPager and everything else to send(), which passes two cases on to sendOnce() and
 * sendAtMostOne(). Those two call send() again with a shape or query that no longer matches their
 * own case, so the detour ends after one step.
 */
#include "platform/supabase/postgrest_query.h"

#include "platform/supabase/backend_error.h"
#include "platform/supabase/in_filter_values.h"
#include "platform/supabase/list_pager.h"
#include "platform/supabase/supabase_client.h"

#include <stdexcept>

namespace {

// Blanks inside double quotes belong to a column name and stay: `id, "first name"` becomes
// `id,"first name"`. A doubled quote flips the state twice and so leaves it as it was.
QString withoutBlanks(const QString& columns)
{
    QString result;
    bool quoted = false;
    for (const QChar c : columns) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        result += c;
    }
    return result;
}

// Descending by created_at, then ascending by id gives
// `created_at.desc.nullslast,id.asc.nullslast`. The null order is written out because PostgreSQL
// puts nulls first in a descending sort by default.
QString orderValue(const std::vector<PostgrestQuery::Order>& orders)
{
    QStringList keys;
    for (const auto& order : orders) {
        keys << order.column +
                    (order.direction == SortDirection::descending ? QStringLiteral(".desc") : QStringLiteral(".asc")) +
                    QStringLiteral(".nullslast");
    }
    return keys.join(QLatin1Char(','));
}

// The same code is used for no row and for several, so the details decide. The space before the 0
// keeps "10 rows" from passing as none.
bool isNoRowsError(const BackendError& error)
{
    return error.code() == QLatin1String("PGRST116") &&
           (error.details().contains(QLatin1String(" 0 rows")) || error.details().startsWith(QLatin1String("0 rows")));
}

} // namespace

// The client is held by a plain pointer that every copy of the query shares, so it must outlive
// the query and its running requests.
PostgrestQuery::PostgrestQuery(SupabaseClient& client, QString table)
    : m_client(&client)
    , m_table(std::move(table))
{
}

PostgrestQuery& PostgrestQuery::select(const QString& columns)
{
    m_select = withoutBlanks(columns);
    return *this;
}

PostgrestQuery& PostgrestQuery::insert(Json values)
{
    m_method = Method::post;
    m_body = std::move(values);
    return *this;
}

PostgrestQuery& PostgrestQuery::insertOnce(Json values)
{
    insert(std::move(values));
    m_insertOnce = true;
    return *this;
}

PostgrestQuery& PostgrestQuery::update(Json values)
{
    // Method and body are replaced together, so the last of insert() and update() decides what is
    // sent.
    m_method = Method::patch;
    m_body = std::move(values);
    return *this;
}

PostgrestQuery& PostgrestQuery::eq(const QString& column, const QString& value)
{
    m_filters.push_back({column, QStringLiteral("eq"), value, {}});
    return *this;
}

PostgrestQuery& PostgrestQuery::isNull(const QString& column)
{
    m_filters.push_back({column, QStringLiteral("is"), QStringLiteral("null"), {}});
    return *this;
}

PostgrestQuery& PostgrestQuery::in(const QString& column, const QStringList& values)
{
    // The items stay a list, with the plain value empty, so that parametersWith() can write them
    // out or leave them out.
    m_filters.push_back({column, QStringLiteral("in"), {}, values});
    return *this;
}

PostgrestQuery& PostgrestQuery::order(const QString& column, SortDirection direction)
{
    m_orders.push_back({column, direction});
    return *this;
}

PostgrestQuery& PostgrestQuery::limit(int count)
{
    m_limit = count;
    return *this;
}

PostgrestQuery& PostgrestQuery::pageKey(const QString& column)
{
    m_pageKey = column;
    return *this;
}

QueryParameters PostgrestQuery::parameters() const
{
    return parametersWith(true);
}

// Without the `in` values each such filter still gives its column with an empty value, so the
// parameters keep their number and order.
QueryParameters PostgrestQuery::parametersWith(bool inValues) const
{
    QueryParameters parameters;
    if (m_select)
        parameters.emplace_back(QStringLiteral("select"), *m_select);
    for (const Filter& filter : m_filters) {
        if (filter.op != QLatin1String("in"))
            parameters.emplace_back(filter.column, filter.op + QLatin1Char('.') + filter.value);
        else
            parameters.emplace_back(filter.column, inValues ? inFilterValue(filter.values) : QString());
    }
    // These conditions come on top of the caller's filters: PostgREST joins repeated parameters
    // with "and", even on the same column.
    parameters.insert(parameters.end(), m_after.begin(), m_after.end());
    if (!m_orders.empty())
        parameters.emplace_back(QStringLiteral("order"), orderValue(m_orders));
    if (m_limit)
        parameters.emplace_back(QStringLiteral("limit"), QString::number(*m_limit));
    if (m_offset)
        parameters.emplace_back(QStringLiteral("offset"), QString::number(*m_offset));
    // Names the column whose conflict counts as a duplicate; it works together with the resolution
    // preference set in request().
    if (m_insertOnce)
        parameters.emplace_back(QStringLiteral("on_conflict"), QStringLiteral("id"));
    return parameters;
}

QCoro::Task<Json> PostgrestQuery::execute() const
{
    return run(*this, Shape::list);
}

QCoro::Task<void> PostgrestQuery::forEachRow(RowSink take, std::function<void()> restart) const
{
    return ListPager::forEachRow(*this, std::move(take), std::move(restart));
}

QCoro::Task<std::optional<Json>> PostgrestQuery::maybeSingle() const
{
    // This coroutine holds only `this`, so the query is copied before the first suspension, after
    // which the builder may be gone.
    const PostgrestQuery query = *this;
    Json row = co_await run(query, Shape::maybeSingle);
    if (row.is_null())
        co_return std::nullopt;
    co_return std::optional<Json>(std::move(row));
}

QCoro::Task<Json> PostgrestQuery::single() const
{
    return run(*this, Shape::single);
}

QCoro::Task<Json> PostgrestQuery::run(PostgrestQuery query, Shape shape)
{
    // Writes skip the pager even when a list is wanted: they are one request and must not be split
    // into pages.
    if (shape != Shape::list || query.m_method != Method::get)
        co_return co_await send(std::move(query), shape);
    co_return co_await ListPager::readList(std::move(query));
}

HttpRequest PostgrestQuery::request(const PostgrestQuery& query, Shape shape)
{
    HttpRequest request;
    switch (query.m_method) {
    case Method::get:
        request.method = "GET";
        break;
    case Method::post:
        request.method = "POST";
        break;
    case Method::patch:
        request.method = "PATCH";
        break;
    }
    request.url = urlWithQuery(query.m_client->options().url, QStringLiteral("/rest/v1/") + query.m_table,
                               encodedQuery(query.parameters()));
    // The object type makes PostgREST answer with a bare object and refuse any other number of
    // rows than one.
    request.setHeader("Accept", shape == Shape::list ? "application/json" : "application/vnd.pgrst.object+json");
    if (query.m_body) {
        request.setHeader("Content-Type", "application/json");
        QByteArray prefer = query.m_select ? "return=representation" : "return=minimal";
        if (query.m_insertOnce)
            prefer += ",resolution=ignore-duplicates";
        request.setHeader("Prefer", prefer);
        request.body = jsonBytes(*query.m_body);
    }
    return request;
}

void PostgrestQuery::throwUnlessSuccess(const HttpResponse& response)
{
    if (!response.isSuccess())
        throw BackendError::fromResponse(response.status, response.body);
}

Json PostgrestQuery::listOf(Json body)
{
    if (body.is_null())
        return Json::array();
    if (!body.is_array())
        throw std::runtime_error("The back end answered a list read with something other than a list.");
    return body;
}

QCoro::Task<Json> PostgrestQuery::sendOnce(PostgrestQuery query)
{
    // Asked as a list: a row left out as a duplicate is no error, only an empty answer.
    const Json rows = co_await send(query, Shape::list);
    // One row back means that this try inserted it.
    if (rows.size() == 1)
        co_return rows.front();
    if (!rows.empty())
        throw std::runtime_error("The back end answered an insert of one row with several rows.");
    // The answer is also empty when no select() was made, so the row is then read back even after
    // a successful insert; either way the id is needed here.
    const Json& values = *query.m_body;
    if (!values.is_object() || !values.contains("id") || !values["id"].is_string())
        throw std::runtime_error("An insert sent once by its id must hold the id.");
    PostgrestQuery stored(*query.m_client, query.m_table);
    if (query.m_select)
        stored.select(*query.m_select);
    stored.eq(QStringLiteral("id"), QString::fromStdString(values["id"].get<std::string>()));
    co_return co_await send(std::move(stored), Shape::single);
}

QCoro::Task<Json> PostgrestQuery::sendAtMostOne(PostgrestQuery query)
{
    // Two rows are enough to tell one from several. A smaller limit set by the caller stays, so
    // with limit(1) further matches go unnoticed.
    if (!query.m_limit || *query.m_limit > 2)
        query.m_limit = 2;
    const Json rows = co_await send(std::move(query), Shape::list);
    if (rows.empty())
        co_return Json(nullptr);
    if (rows.size() == 1)
        co_return rows.front();
    // As the back end refuses a read of one object that finds several rows.
    throw BackendError(QStringLiteral("PGRST116"),
                       QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                       QStringLiteral("The result contains %1 rows").arg(rows.size()), {}, 406);
}

QCoro::Task<Json> PostgrestQuery::send(PostgrestQuery query, Shape shape)
{
    if (query.m_insertOnce && shape == Shape::single)
        co_return co_await sendOnce(std::move(query));
    if (shape == Shape::maybeSingle && query.m_method == Method::get)
        co_return co_await sendAtMostOne(std::move(query));
    HttpRequest built = request(query, shape);
    const HttpResponse response = co_await query.m_client->sendData(std::move(built));
    // Only writes get here with this shape, as reads left above. An update that matches no row is
    // refused by the back end and becomes null here; other refusals are thrown.
    if (shape == Shape::maybeSingle && !response.isSuccess()) {
        BackendError error = BackendError::fromResponse(response.status, response.body);
        if (isNoRowsError(error))
            co_return Json(nullptr);
        throw error;
    }
    throwUnlessSuccess(response);

    Json body = parseAnswerBytes(response.body);
    if (shape == Shape::list)
        co_return listOf(std::move(body));
    if (!body.is_object())
        throw std::runtime_error("The back end answered a single-row request with something other than a row.");
    co_return body;
}
