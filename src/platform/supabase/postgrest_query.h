#pragma once

#include "platform/supabase/json_bytes.h"
#include "platform/supabase/url_query.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <cstddef>
#include <functional>
#include <optional>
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
// A list read returns every row, whatever cap the back end puts on one answer, however long its
// `in` filters: ListPager reads it (list_pager.h says how).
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
    // An insert of one row that holds its own "id", sent so that the back end leaves it out when a
    // row of that id is stored already (resolution=ignore-duplicates on the id): a try sent again
    // after its answer was lost inserts nothing. single() then gives the stored row either way,
    // read back by its id when this try inserted none.
    PostgrestQuery& insertOnce(Json values);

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
    // The rows of a read, as execute() gives them, handed to `take` one at a time with the number of
    // the part of the list each lies in (ListParts joins them). The list is its parts joined in the
    // order of their numbers; the rows of one part come in order, but the parts of a long list are
    // read side by side and come interleaved, each answer as soon as it arrives, so that its rows are
    // taken while the later pages are still on their way. Each answer is taken row by row as it is
    // read, so a long list is never held whole as text. When a read must start over (the list
    // changed while it was read; text that only the general parser reads), `restart` is called and
    // the rows come again from the first.
    using RowSink = std::function<void(std::size_t part, const Json& row)>;
    QCoro::Task<void> forEachRow(RowSink take, std::function<void()> restart) const;
    // At most one row: nothing when there is none (an answer, not a refusal); more than one is a
    // BackendError.
    QCoro::Task<std::optional<Json>> maybeSingle() const;
    // Exactly one row; none or several is a BackendError.
    QCoro::Task<Json> single() const;

    // The query parameters of the request as built (before any paging or splitting).
    QueryParameters parameters() const;

private:
    // The pager and the plan of a long read send pages and parts of a read built here.
    friend class ListPager;
    friend class ListReadPlan;
    friend class ListRestReader;
    friend struct ListPage;

    enum class Shape { list, maybeSingle, single };

    static QCoro::Task<Json> run(PostgrestQuery query, Shape shape);
    static QCoro::Task<Json> send(PostgrestQuery query, Shape shape);
    // The row of an insertOnce(): the one this try inserted, or else the stored row of its id.
    static QCoro::Task<Json> sendOnce(PostgrestQuery query);
    // The row of a read of at most one row (null for none), asked as a list of at most two: asked as
    // one object, the back end would answer a read that finds no row with 406, a refused request in
    // the log, where none is an answer. Two rows are refused as the back end refuses them.
    static QCoro::Task<Json> sendAtMostOne(PostgrestQuery query);
    static HttpRequest request(const PostgrestQuery& query, Shape shape);
    static void throwUnlessSuccess(const HttpResponse& response);
    // A list answer's rows: null is none, anything else but a list is an error.
    static Json listOf(Json body);
    // The parameters, with each `in` value written out or left empty.
    QueryParameters parametersWith(bool inValues) const;

    SupabaseClient* m_client;
    QString m_table;
    Method m_method = Method::get;
    std::optional<QString> m_select;
    std::optional<Json> m_body;
    bool m_insertOnce = false;
    std::vector<Filter> m_filters;
    std::vector<Order> m_orders;
    std::optional<qint64> m_limit;
    std::optional<qint64> m_offset; // set only by the pager
    QueryParameters m_after;        // set only by the pager: the rows after the last one read
    QString m_pageKey = QStringLiteral("id");
};
