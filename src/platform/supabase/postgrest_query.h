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
enum class RowsAfter;
struct SortKey;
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
// A list read returns every row, whatever cap the back end puts on one answer, and never trusts
// that cap to be any size. Its first answer is asked for the length of the whole list (`Prefer:
// count=exact`, stated back in `Content-Range`). When that answer holds less, the rest follows in
// pages of the first answer's size, in an order made total by the unique page key (`id` unless told
// otherwise) after the query's own sort keys. Each page asks for the rows after the last row read
// (rows_after.h), so the back end finds it without stepping over the rows before it; a long rest is
// read as a few runs side by side, each after a row read at its starting position, and taken in
// order (by position where a row's keys cannot be written back). Then the list is counted once more.
// Pages that do not add up, runs that do not meet, or another length at the end (the list changed
// while it was read) start the read over; a list that changes under every try fails the read. A
// back end that does not count is read on by position until an empty page comes back.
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
    class PageSink;
    class JsonListSink;
    class RowStreamSink;
    // One answer of a paged read: its text, and the whole list's length where the back end stated it.
    struct Page {
        QByteArray body;
        std::optional<qint64> total;
        std::optional<qint64> rows; // how many it holds, where the back end stated its range
        bool beyondEnd = false;     // asked for rows past the end of a list that has become shorter
    };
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
    // Every row of a read that one URL holds (a part of a split read included), page by page into
    // `sink`, which lives in the awaiting frame.
    static QCoro::Task<Json> readAll(PostgrestQuery query, const Filter* kept);
    static QCoro::Task<void> readPages(PostgrestQuery query, PageSink* sink);
    // One try of readPages(): false when the read must start over.
    static QCoro::Task<bool> readPagesOnce(PostgrestQuery query, PageSink* sink);
    // The rest of a list whose length the back end does not state: pages until an empty one.
    static QCoro::Task<bool> readUntilEmptyPage(PostgrestQuery first, qint64 have, PageSink* sink);
    // With `counted`, the answer states the whole list's length.
    static QCoro::Task<Page> sendPage(PostgrestQuery page, bool counted);
    static QCoro::Task<Json> send(PostgrestQuery query, Shape shape);
    // The row of an insertOnce(): the one this try inserted, or else the stored row of its id.
    static QCoro::Task<Json> sendOnce(PostgrestQuery query);
    static HttpRequest request(const PostgrestQuery& query, Shape shape);
    static void throwUnlessSuccess(const HttpResponse& response);
    // A list answer's rows: null is none, anything else but a list is an error.
    static Json listOf(Json body);
    ListPlan listPlan() const;
    // The first request of a list read: as built, sorted after the query's own keys by the page key
    // (a read with a limit but no order of its own is left in the back end's order).
    PostgrestQuery firstPage() const;
    // `count` rows of this read from position `offset` on.
    PostgrestQuery pageAt(qint64 offset, qint64 count) const;
    // The sort keys of a read by the first page, up to and with the unique page key; none when it
    // is not sorted by that key.
    std::vector<SortKey> sortKeys() const;
    std::vector<std::string> sortKeyColumns() const;
    // `count` rows of this read after the row whose sort keys are `last`, in the way `step` says
    // (rows_after.h); nothing when that row's keys cannot be written into a request that way, or
    // the request would grow too long.
    std::optional<PostgrestQuery> pageAfter(const std::vector<Json>& last, RowsAfter step, qint64 count) const;
    // Takes one answer's rows as rows of the list's part `part`: how many it held, or nothing when
    // the read must start over.
    using AnswerSink = std::function<std::optional<std::size_t>(std::size_t part, const QByteArray& body)>;
    // The rest of a counted read whose first answer (`firstBody`, `have` rows; part 0) held less than
    // the `target` rows, in pages of `pageSize`, to `take`: each run of pages as a part of its own,
    // numbered from 1 in the list's order. False when it must start over.
    static QCoro::Task<bool> readRest(PostgrestQuery first, QByteArray firstBody, qint64 have, qint64 target,
                                      qint64 pageSize, AnswerSink take);
    // One run of a read's rest: `rows` rows from position `position` on, the first after the row
    // whose sort keys are `after` (by position where there are none), a page at a time; each
    // answer goes to `deliver` as it arrives, and the last row's keys end in `last`. False when it
    // must start over.
    static QCoro::Task<bool> readRun(PostgrestQuery first, std::vector<Json> after, qint64 position, qint64 rows,
                                     qint64 pageSize, std::function<void(const QByteArray&)> deliver,
                                     std::vector<Json>* last);
    // The parameters, with each `in` value written out or left empty.
    QueryParameters parametersWith(bool inValues) const;
    // The length of encodedQuery(parameters()), and which `in` filter is the longest and its
    // length, measured in one pass over the items: a list of tens of thousands of ids is long to
    // measure.
    struct EncodedLength {
        int query = 0;
        std::optional<std::size_t> longestIn;
        int longestInLength = 0;
    };
    EncodedLength measuredLength() const;
    // This read of that length as one read for each part of its longest `in` filter, each within
    // `maxQueryLength`; nothing when that takes more than `maxParts` reads.
    std::optional<std::vector<PostgrestQuery>> splitOnLongestIn(const EncodedLength& length, int maxQueryLength,
                                                                std::size_t maxParts) const;
    bool selectsAllColumns() const;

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
