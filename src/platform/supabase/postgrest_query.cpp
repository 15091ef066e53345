#include "platform/supabase/postgrest_query.h"

#include "platform/supabase/backend_error.h"
#include "platform/supabase/supabase_client.h"

#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <limits>

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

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

// The ASCII characters that make an `in` item need quotes: the interface's punctuation and blanks.
constexpr std::array<bool, 128> kQuotedAscii = [] {
    std::array<bool, 128> quoted{};
    for (const char c : {',', '.', ':', '(', ')', '"', '\\', ' ', '\t', '\n', '\v', '\f', '\r'})
        quoted[static_cast<std::size_t>(c)] = true;
    return quoted;
}();

bool needsQuotes(const QString& item)
{
    if (item.isEmpty())
        return true;
    for (const QChar c : item) {
        const char16_t unit = c.unicode();
        if (unit < 0x80 ? kQuotedAscii[unit] : c.isSpace())
            return true;
    }
    return false;
}

QString inItem(const QString& item)
{
    if (!needsQuotes(item))
        return item;
    QString escaped = item;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Encoded length of a query value, as encodedQuery() writes it.
int encodedLength(const QString& value)
{
    return static_cast<int>(percentEncodedLength(value, "*(),"));
}

// Encoded length of one item of an `in` value, quotes and escapes included.
int encodedItemLength(const QString& item)
{
    return encodedLength(needsQuotes(item) ? inItem(item) : item);
}

// Encoded length of the whole `in` value of these items, as inFilterValue() writes it.
int encodedInFilterLength(const QStringList& values)
{
    int length = encodedLength(QStringLiteral("in.()"));
    for (const QString& value : values)
        length += encodedItemLength(value);
    return length + static_cast<int>(std::max<qsizetype>(values.size() - 1, 0)); // the commas
}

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

bool isNoRowsError(const BackendError& error)
{
    return error.code() == QLatin1String("PGRST116") &&
           (error.details().contains(QLatin1String(" 0 rows")) || error.details().startsWith(QLatin1String("0 rows")));
}

} // namespace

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

QString PostgrestQuery::inFilterValue(const QStringList& values)
{
    QStringList items;
    items.reserve(values.size());
    for (const QString& value : values)
        items << inItem(value);
    return QStringLiteral("in.(") + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

std::vector<QStringList> PostgrestQuery::splitInValues(const QStringList& values, int maxEncodedLength)
{
    const int frame = encodedLength(QStringLiteral("in.()"));
    std::vector<QStringList> parts;
    QStringList part;
    int length = frame;
    for (const QString& value : values) {
        const int item = encodedItemLength(value);
        const int added = part.isEmpty() ? item : item + 1; // and its comma
        if (!part.isEmpty() && length + added > maxEncodedLength) {
            parts.push_back(part);
            part.clear();
            length = frame;
            length += item;
        } else {
            length += added;
        }
        part << value;
    }
    if (!part.isEmpty() || parts.empty())
        parts.push_back(part);
    return parts;
}

QueryParameters PostgrestQuery::parameters() const
{
    return parametersWith(true);
}

PostgrestQuery::EncodedLength PostgrestQuery::measuredLength() const
{
    // The `in` values are left out of the parameters and counted on their own: written out, a long
    // list of ids would be megabytes of text made only to be measured.
    EncodedLength length;
    qsizetype query = 0;
    for (const auto& [name, value] : parametersWith(false))
        query += (query ? 1 : 0) + percentEncodedLength(name) + 1 + percentEncodedLength(value, "*(),");
    for (std::size_t i = 0; i < m_filters.size(); ++i) {
        if (m_filters[i].op != QLatin1String("in"))
            continue;
        const int in = encodedInFilterLength(m_filters[i].values);
        query += in;
        if (in > length.longestInLength) {
            length.longestIn = i;
            length.longestInLength = in;
        }
    }
    length.query = static_cast<int>(query);
    return length;
}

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
    parameters.insert(parameters.end(), m_after.begin(), m_after.end());
    if (!m_orders.empty())
        parameters.emplace_back(QStringLiteral("order"), orderValue(m_orders));
    if (m_limit)
        parameters.emplace_back(QStringLiteral("limit"), QString::number(*m_limit));
    if (m_offset)
        parameters.emplace_back(QStringLiteral("offset"), QString::number(*m_offset));
    if (m_insertOnce)
        parameters.emplace_back(QStringLiteral("on_conflict"), QStringLiteral("id"));
    return parameters;
}

bool PostgrestQuery::selectsAllColumns() const
{
    return !m_select || *m_select == QLatin1String("*");
}

PostgrestQuery::RowMatcher::RowMatcher(const Filter& filter)
    : m_column(filter.column.toStdString())
{
    // The items' UTF-8 one after another in one text, looked up through views of it: tens of
    // thousands of ids make one allocation, not one each.
    QStringEncoder utf8(QStringEncoder::Utf8);
    qsizetype capacity = 0;
    for (const QString& value : filter.values)
        capacity += utf8.requiredSpace(value.size());
    m_text.resize(static_cast<std::size_t>(capacity));
    std::vector<std::size_t> ends;
    ends.reserve(static_cast<std::size_t>(filter.values.size()));
    char* out = m_text.data();
    for (const QString& value : filter.values) {
        out = utf8.appendToBuffer(out, value);
        ends.push_back(static_cast<std::size_t>(out - m_text.data()));
    }
    m_wanted.reserve(ends.size());
    std::size_t start = 0;
    for (const std::size_t end : ends) {
        m_wanted.insert(std::string_view(m_text).substr(start, end - start));
        start = end;
    }
}

bool PostgrestQuery::RowMatcher::matches(const Json& row) const
{
    const auto value = row.is_object() ? row.find(m_column) : row.end();
    if (value == row.end() || value->is_null())
        return false; // as in the back end, a null is in no list
    if (value->is_string())
        return m_wanted.contains(std::string_view(value->get_ref<const std::string&>()));
    return m_wanted.contains(std::string_view(value->dump()));
}

std::vector<PostgrestQuery> PostgrestQuery::splitForQueryLength(int maxQueryLength) const
{
    if (m_method != Method::get)
        return {*this};
    const EncodedLength length = measuredLength();
    if (length.query <= maxQueryLength || !length.longestIn || m_filters[*length.longestIn].values.size() < 2)
        return {*this};
    return *splitOnLongestIn(length, maxQueryLength, std::numeric_limits<std::size_t>::max());
}

std::optional<std::vector<PostgrestQuery>>
PostgrestQuery::splitOnLongestIn(const EncodedLength& length, int maxQueryLength, std::size_t maxParts) const
{
    const int budget = std::max(maxQueryLength - (length.query - length.longestInLength), 1);
    // Each part holds at most `budget` of the encoded text, its own frame and commas included (only
    // an item longer than that makes a longer part), so a list this long surely takes more parts
    // than that, and is not split to see.
    const qint64 frame = encodedInFilterLength({});
    const qint64 fewestParts =
        (length.longestInLength - frame + 1 + budget - frame) / std::max<qint64>(budget - frame + 1, 1);
    if (static_cast<std::size_t>(std::max<qint64>(fewestParts, 1)) > maxParts)
        return std::nullopt;
    std::vector<QStringList> split = splitInValues(m_filters[*length.longestIn].values, budget);
    if (split.size() > maxParts)
        return std::nullopt;
    std::vector<PostgrestQuery> parts;
    for (QStringList& values : split) {
        PostgrestQuery part = *this;
        part.m_filters[*length.longestIn].values = std::move(values);
        parts.push_back(std::move(part));
    }
    return parts;
}

QCoro::Task<Json> PostgrestQuery::execute() const
{
    return run(*this, Shape::list);
}

QCoro::Task<std::optional<Json>> PostgrestQuery::maybeSingle() const
{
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
    if (rows.size() == 1)
        co_return rows.front();
    if (!rows.empty())
        throw std::runtime_error("The back end answered an insert of one row with several rows.");
    const Json& values = *query.m_body;
    if (!values.is_object() || !values.contains("id") || !values["id"].is_string())
        throw std::runtime_error("An insert sent once by its id must hold the id.");
    PostgrestQuery stored(*query.m_client, query.m_table);
    if (query.m_select)
        stored.select(*query.m_select);
    stored.eq(QStringLiteral("id"), QString::fromStdString(values["id"].get<std::string>()));
    co_return co_await send(std::move(stored), Shape::single);
}

QCoro::Task<Json> PostgrestQuery::send(PostgrestQuery query, Shape shape)
{
    if (query.m_insertOnce && shape == Shape::single)
        co_return co_await sendOnce(std::move(query));
    HttpRequest built = request(query, shape);
    const HttpResponse response = co_await query.m_client->sendData(std::move(built));
    if (shape == Shape::maybeSingle && !response.isSuccess()) {
        BackendError error = BackendError::fromResponse(response.status, response.body);
        if (isNoRowsError(error))
            co_return Json(nullptr);
        throw error;
    }
    throwUnlessSuccess(response);

    Json body = parseJsonBytes(response.body);
    if (shape == Shape::list)
        co_return listOf(std::move(body));
    if (!body.is_object())
        throw std::runtime_error("The back end answered a single-row request with something other than a row.");
    co_return body;
}
