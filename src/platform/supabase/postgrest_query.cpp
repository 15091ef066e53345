#include "platform/supabase/postgrest_query.h"

#include "platform/supabase/backend_error.h"
#include "platform/supabase/quick_json_reader.h"
#include "platform/supabase/supabase_client.h"

#include <algorithm>
#include <array>
#include <QStringEncoder>

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

// Room left in the URL for the paging parameters added to each part of a split read.
constexpr int kPagingReserve = 96;
// A list read that would be split into more reads than this is read without its list instead.
constexpr std::size_t kMaxSplitReads = 8;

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
        keys << order.column + (order.direction == SortDirection::descending ? QStringLiteral(".desc")
                                                                             : QStringLiteral(".asc")) +
                    QStringLiteral(".nullslast");
    }
    return keys.join(QLatin1Char(','));
}

// Order of two non-null JSON values of a column: numbers by value, texts by their bytes.
int compareValues(const Json& a, const Json& b)
{
    if (a.is_number() && b.is_number()) {
        if (a.is_number_integer() && b.is_number_integer() && !a.is_number_unsigned() && !b.is_number_unsigned()) {
            const auto x = a.get<std::int64_t>();
            const auto y = b.get<std::int64_t>();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.get<double>();
        const double y = b.get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.type() != b.type())
        return a.type() < b.type() ? -1 : 1;
    if (a.is_string())
        return a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
    if (a.is_boolean())
        return static_cast<int>(a.get<bool>()) - static_cast<int>(b.get<bool>());
    return 0;
}

// Sorts joined rows as the back end sorts one read: by each key in turn, nulls last.
void sortRows(Json& rows, const std::vector<PostgrestQuery::Order>& orders)
{
    std::stable_sort(rows.begin(), rows.end(), [&orders](const Json& left, const Json& right) {
        for (const auto& order : orders) {
            const std::string column = order.column.toStdString();
            const auto l = left.is_object() ? left.find(column) : left.end();
            const auto r = right.is_object() ? right.find(column) : right.end();
            const bool leftNull = l == left.end() || l->is_null();
            const bool rightNull = r == right.end() || r->is_null();
            if (leftNull || rightNull) {
                if (leftNull != rightNull)
                    return rightNull;
                continue;
            }
            int result = compareValues(*l, *r);
            if (order.direction == SortDirection::descending)
                result = -result;
            if (result != 0)
                return result < 0;
        }
        return false;
    });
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

int PostgrestQuery::encodedQueryLength() const
{
    // The `in` values are left out of the parameters and counted on their own: written out, a long
    // list of ids would be megabytes of text made only to be measured.
    qsizetype length = 0;
    for (const auto& [name, value] : parametersWith(false))
        length += (length ? 1 : 0) + percentEncodedLength(name) + 1 + percentEncodedLength(value, "*(),");
    for (const Filter& filter : m_filters) {
        if (filter.op == QLatin1String("in"))
            length += encodedInFilterLength(filter.values);
    }
    return static_cast<int>(length);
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
    if (!m_orders.empty())
        parameters.emplace_back(QStringLiteral("order"), orderValue(m_orders));
    if (m_limit)
        parameters.emplace_back(QStringLiteral("limit"), QString::number(*m_limit));
    if (m_keyAfter)
        parameters.emplace_back(m_pageKey, QStringLiteral("gt.") + *m_keyAfter);
    if (m_offset)
        parameters.emplace_back(QStringLiteral("offset"), QString::number(*m_offset));
    return parameters;
}

bool PostgrestQuery::selectsAllColumns() const
{
    return !m_select || *m_select == QLatin1String("*");
}

std::optional<std::size_t> PostgrestQuery::longestInFilter() const
{
    std::optional<std::size_t> longest;
    int longestLength = 0;
    for (std::size_t i = 0; i < m_filters.size(); ++i) {
        if (m_filters[i].op != QLatin1String("in"))
            continue;
        const int length = encodedInFilterLength(m_filters[i].values);
        if (length > longestLength) {
            longest = i;
            longestLength = length;
        }
    }
    return longest;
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

Json PostgrestQuery::keepMatching(Json rows, const Filter& filter)
{
    const RowMatcher matcher(filter);
    Json kept = Json::array();
    for (Json& row : rows) {
        if (matcher.matches(row))
            kept.push_back(std::move(row));
    }
    return kept;
}

std::vector<PostgrestQuery> PostgrestQuery::splitForQueryLength(int maxQueryLength) const
{
    if (m_method != Method::get)
        return {*this};
    const int queryLength = encodedQueryLength();
    if (queryLength <= maxQueryLength)
        return {*this};

    const std::optional<std::size_t> longest = longestInFilter();
    if (!longest || m_filters[*longest].values.size() < 2)
        return {*this};
    const int longestLength = encodedInFilterLength(m_filters[*longest].values);

    const int budget = std::max(maxQueryLength - (queryLength - longestLength), 1);
    std::vector<PostgrestQuery> parts;
    for (const QStringList& values : splitInValues(m_filters[*longest].values, budget)) {
        PostgrestQuery part = *this;
        part.m_filters[*longest].values = values;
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

// How a list read is sent: `whole` when one read (paged) gets every row, keeping only the rows
// that `kept` matches when set; else once for each of `parts`.
struct PostgrestQuery::ListPlan {
    std::optional<PostgrestQuery> whole;
    std::optional<Filter> kept;
    std::vector<PostgrestQuery> parts;
};

QCoro::Task<Json> PostgrestQuery::run(PostgrestQuery query, Shape shape)
{
    if (shape != Shape::list || query.m_method != Method::get)
        co_return co_await send(std::move(query), shape);

    ListPlan plan = query.listPlan();
    if (plan.whole) {
        Json rows = co_await readAllPages(std::move(*plan.whole));
        if (plan.kept)
            co_return keepMatching(std::move(rows), *plan.kept);
        co_return rows;
    }

    Json joined = Json::array();
    for (const PostgrestQuery& part : plan.parts) {
        Json rows = co_await readAllPages(part);
        for (Json& row : rows)
            joined.push_back(std::move(row));
    }
    if (!query.m_orders.empty())
        sortRows(joined, query.m_orders);
    co_return joined;
}

PostgrestQuery::ListPlan PostgrestQuery::listPlan() const
{
    const SupabaseClientOptions& options = m_client->options();
    const int pathLength = static_cast<int>(
        urlWithQuery(options.url, QStringLiteral("/rest/v1/") + m_table, {}).toEncoded().size());
    ListPlan plan;
    plan.parts = splitForQueryLength(options.maxUrlLength - pathLength - 1 - kPagingReserve);
    if (plan.parts.size() == 1) {
        plan.whole = plan.parts.front();
    } else if (plan.parts.size() > kMaxSplitReads && selectsAllColumns()) {
        // Hundreds of reads one after another cost more than reading the rows without the list and
        // keeping the matching ones here; that needs the filtered column among the selected ones.
        const std::size_t longest = *longestInFilter();
        plan.whole = *this;
        plan.kept = plan.whole->m_filters[longest];
        plan.whole->m_filters.erase(plan.whole->m_filters.begin() + static_cast<std::ptrdiff_t>(longest));
    }
    return plan;
}

PostgrestQuery PostgrestQuery::firstPage() const
{
    if (m_limit)
        return *this;
    PostgrestQuery first = *this;
    const bool sortedByKey = std::any_of(m_orders.begin(), m_orders.end(),
                                         [this](const Order& order) { return order.column == m_pageKey; });
    if (!sortedByKey)
        first.m_orders.push_back({m_pageKey, SortDirection::descending});
    first.m_limit = std::max(m_client->options().maxRowsPerResponse, 1);
    return first;
}

QCoro::Task<void> PostgrestQuery::forEachRow(RowSink take, std::function<void()> restart) const
{
    return streamRows(*this, std::move(take), std::move(restart));
}

QCoro::Task<void> PostgrestQuery::streamRows(PostgrestQuery query, RowSink take, std::function<void()> restart)
{
    // A read that one answer holds in full is taken row by row as the answer is read.
    ListPlan plan = query.m_method == Method::get ? query.listPlan() : ListPlan();
    if (plan.whole) {
        std::optional<RowMatcher> keep;
        if (plan.kept)
            keep.emplace(*plan.kept);
        const PostgrestQuery first = plan.whole->firstPage();
        const std::size_t full = first.m_limit && !plan.whole->m_limit ? static_cast<std::size_t>(*first.m_limit)
                                                                       : std::size_t(0);
        HttpRequest firstRequest = request(first, Shape::list);
        const HttpResponse response = co_await first.m_client->sendData(std::move(firstRequest));
        throwUnlessSuccess(response);
        const auto takeKept = [&take, &keep](const Json& row) {
            if (!keep || keep->matches(row))
                take(row);
        };
        const QByteArray& body = response.body;
        std::optional<std::size_t> count = readJsonListQuickly(body.constData(), body.constData() + body.size(), takeKept);
        if (!count) {
            // Text the quick reader leaves alone: the general parser decides, from the first row.
            restart();
            const Json rows = listOf(parseJsonBytes(body));
            for (const Json& row : rows)
                takeKept(row);
            count = rows.size();
        }
        if (full == 0 || *count != full)
            co_return;
        // A full answer: the pages after it are read as execute() reads them, from this one.
        Json firstRows = listOf(parseJsonBytes(body));
        Json rows = co_await readPastFirstPage(std::move(*plan.whole), std::move(firstRows));
        if (plan.kept)
            rows = keepMatching(std::move(rows), *plan.kept);
        restart();
        for (const Json& row : rows)
            take(row);
        co_return;
    }
    const Json rows = co_await run(std::move(query), Shape::list);
    for (const Json& row : rows)
        take(row);
}

QCoro::Task<Json> PostgrestQuery::readAllPages(PostgrestQuery query)
{
    if (query.m_limit)
        co_return co_await send(std::move(query), Shape::list);

    // Most reads fit in one answer, sorted by the back end.
    const PostgrestQuery first = query.firstPage();
    Json rows = co_await send(first, Shape::list);
    co_return co_await readPastFirstPage(std::move(query), std::move(rows));
}

QCoro::Task<Json> PostgrestQuery::readPastFirstPage(PostgrestQuery query, Json rows)
{
    const PostgrestQuery first = query.firstPage();
    const int pageSize = *first.m_limit;
    const std::vector<Order> orders = first.m_orders;
    // A short answer is the whole list; so is a longer one (a back end that ignored the limit).
    if (rows.size() != static_cast<std::size_t>(pageSize))
        co_return rows;

    // A longer list is read again in pages along the page key, each starting after the last key
    // of the one before (no offsets: every page costs the same however deep it lies), and sorted
    // here as the back end would have sorted it. That needs the key among the selected columns;
    // without it the pages follow the first one by offset, in the back end's order.
    const std::string key = query.m_pageKey.toStdString();
    const auto textKeyOf = [&key](const Json& row) -> std::optional<QString> {
        const auto value = row.is_object() ? row.find(key) : row.end();
        if (value == row.end() || !value->is_string())
            return std::nullopt;
        return QString::fromStdString(value->get<std::string>());
    };
    if (!textKeyOf(rows.back())) {
        PostgrestQuery page = first;
        for (int offset = pageSize;; offset += pageSize) {
            page.m_offset = offset;
            Json pageRows = co_await send(page, Shape::list);
            const std::size_t received = pageRows.size();
            for (Json& row : pageRows)
                rows.push_back(std::move(row));
            if (received != static_cast<std::size_t>(pageSize))
                co_return rows;
        }
    }

    rows = Json::array();
    PostgrestQuery page = query;
    page.m_orders = {{query.m_pageKey, SortDirection::ascending}};
    page.m_limit = pageSize;
    for (;;) {
        Json pageRows = co_await send(page, Shape::list);
        const std::size_t received = pageRows.size();
        for (Json& row : pageRows)
            rows.push_back(std::move(row));
        if (received != static_cast<std::size_t>(pageSize))
            break;
        const std::optional<QString> lastKey = textKeyOf(rows.back());
        if (!lastKey)
            throw std::runtime_error("A paged read found a row without its page key.");
        page.m_keyAfter = *lastKey;
    }
    sortRows(rows, orders);
    co_return rows;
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
        request.setHeader("Prefer", query.m_select ? "return=representation" : "return=minimal");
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

QCoro::Task<Json> PostgrestQuery::send(PostgrestQuery query, Shape shape)
{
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
