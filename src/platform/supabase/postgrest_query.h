#pragma once

#include "platform/supabase/json_bytes.h"
#include "platform/supabase/url_query.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class SupabaseClient;
struct HttpRequest;
struct HttpResponse;

enum class SortDirection { descending, ascending };

// A request of the REST data interface on one table, built step by step:
//   client.from("tenants").select("*").eq("workspace_id", id).isNull("archived_at")
//         .order("created_at").execute();
// Filters are sent in the order they were added; values are URL-encoded, and `in` items are quoted
// where they hold characters the interface reserves. Running a query copies it, so the builder
// may go away while the request runs.
//
// A list read without a limit of its own returns every row, though the back end answers with at
// most SupabaseClientOptions::maxRowsPerResponse rows. Its rows are sorted after its own sort keys
// by the unique text page key (`id` unless told otherwise). When the first answer is full, the
// list is read again page by page along the page key (`key > last key seen`, so pages neither
// overlap nor skip and none costs more than another) until a page comes back short, and sorted
// here; when the page key is not selected, the pages follow by offset in the back end's order.
// A list read whose URL would be too long is split on its longest `in` filter into several reads,
// whose rows are joined in the order of the items (and sorted again by the query's sort keys when
// it has any); when that would take more than a few reads and every column is selected, the list
// is read without that filter and the rows outside it are dropped here.
class PostgrestQuery {
public:
    enum class Method { get, post, patch };

    struct Filter {
        QString column;
        QString op; // "eq", "is" or "in"
        QString value;
        QStringList values; // the items of an `in` filter
    };

    struct Order {
        QString column;
        SortDirection direction = SortDirection::descending;
    };

    PostgrestQuery(SupabaseClient& client, QString table);

    // The column selection (embedded resources included); blanks outside quotes are dropped.
    PostgrestQuery& select(const QString& columns = QStringLiteral("*"));
    // Writes. With select() the stored rows come back (return=representation); without, nothing.
    PostgrestQuery& insert(Json values);
    PostgrestQuery& update(Json values);

    PostgrestQuery& eq(const QString& column, const QString& value);
    PostgrestQuery& isNull(const QString& column);
    PostgrestQuery& in(const QString& column, const QStringList& values);
    // Nulls always last. A second call adds a second sort key after the first.
    PostgrestQuery& order(const QString& column, SortDirection direction = SortDirection::descending);
    PostgrestQuery& limit(int count);
    // The unique column that completes the sort of a paged read.
    PostgrestQuery& pageKey(const QString& column);

    // The rows (a JSON array); a write without select() gives an empty array.
    QCoro::Task<Json> execute() const;
    // The rows of a read, as execute() gives them, handed to `take` one at a time and in order. A
    // list that one answer holds is taken row by row as the answer is read, never held whole. When
    // a read must start over (a full answer, read on page by page; text that only the general
    // parser reads), `restart` is called and the rows come again from the first.
    using RowSink = std::function<void(const Json& row)>;
    QCoro::Task<void> forEachRow(RowSink take, std::function<void()> restart) const;
    // At most one row: nothing when there is none; more than one is a BackendError.
    QCoro::Task<std::optional<Json>> maybeSingle() const;
    // Exactly one row; none or several is a BackendError.
    QCoro::Task<Json> single() const;

    // The query parameters of the request as built (before any paging or splitting).
    QueryParameters parameters() const;
    // The value of an `in` filter: in.(a,b,"c,d").
    static QString inFilterValue(const QStringList& values);
    // Splits the items so that each part's in.(...) value, once encoded, is at most `maxEncodedLength`
    // bytes long (an item longer than that alone forms a part). The items keep their order.
    static std::vector<QStringList> splitInValues(const QStringList& values, int maxEncodedLength);
    // The reads a list read is sent as: itself, or one per part of its longest `in` filter when its
    // encoded query would exceed `maxQueryLength`.
    std::vector<PostgrestQuery> splitForQueryLength(int maxQueryLength) const;

private:
    enum class Shape { list, maybeSingle, single };

    struct ListPlan;
    // Whether a row's value in the column of an `in` filter is one of its items.
    class RowMatcher {
    public:
        explicit RowMatcher(const Filter& filter);
        RowMatcher(const RowMatcher&) = delete; // its set looks into its own text
        RowMatcher& operator=(const RowMatcher&) = delete;
        bool matches(const Json& row) const;

    private:
        std::string m_column;
        std::string m_text; // every item, one after another
        std::unordered_set<std::string_view> m_wanted;
    };

    static QCoro::Task<Json> run(PostgrestQuery query, Shape shape);
    static QCoro::Task<void> streamRows(PostgrestQuery query, RowSink take, std::function<void()> restart);
    static QCoro::Task<Json> readAllPages(PostgrestQuery query);
    // The whole list of a read whose first page (firstPage()) gave `rows`.
    static QCoro::Task<Json> readPastFirstPage(PostgrestQuery query, Json rows);
    static QCoro::Task<Json> send(PostgrestQuery query, Shape shape);
    static HttpRequest request(const PostgrestQuery& query, Shape shape);
    static void throwUnlessSuccess(const HttpResponse& response);
    // A list answer's rows: null is none, anything else but a list is an error.
    static Json listOf(Json body);
    static Json keepMatching(Json rows, const Filter& filter);
    ListPlan listPlan() const;
    // The first request of a read: as it is with a limit of its own; else one answer's worth of rows,
    // sorted after the query's keys by the page key.
    PostgrestQuery firstPage() const;
    // The parameters, with each `in` value written out or left empty.
    QueryParameters parametersWith(bool inValues) const;
    // The length of encodedQuery(parameters()).
    int encodedQueryLength() const;
    bool selectsAllColumns() const;
    std::optional<std::size_t> longestInFilter() const;

    SupabaseClient* m_client;
    QString m_table;
    Method m_method = Method::get;
    std::optional<QString> m_select;
    std::optional<Json> m_body;
    std::vector<Filter> m_filters;
    std::vector<Order> m_orders;
    std::optional<int> m_limit;
    std::optional<QString> m_keyAfter; // set only by the pager: rows whose page key is greater
    std::optional<int> m_offset;       // set only by the pager, when the key is not selected
    QString m_pageKey = QStringLiteral("id");
};
