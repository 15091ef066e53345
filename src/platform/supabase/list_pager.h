#pragma once

#include "platform/supabase/json_bytes.h"
#include "platform/supabase/postgrest_query.h"

#include <QByteArray>

#include <QCoro/QCoroTask>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class RowsAfter;
struct SortKey;

// Reads a list whole, whatever cap the back end puts on one answer, and never trusts that cap to
// be any size. Its first answer is asked for the length of the whole list (`Prefer: count=exact`,
// stated back in `Content-Range`). When that answer holds less, the rest follows in pages of the
// first answer's size, in an order made total by the unique page key (`id` unless told otherwise)
// after the query's own sort keys. Each page asks for the rows after the last row read
// (rows_after.h), so the back end finds it without stepping over the rows before it; a long rest is
// read as a few runs side by side, each after a row read at its starting position, and taken in
// order (by position where a row's keys cannot be written back). Then the list is counted once more.
// Pages that do not add up, runs that do not meet, or another length at the end (the list changed
// while it was read) start the read over; a list that changes under every try fails the read. A
// back end that does not count is read on by position until an empty page comes back. A read too
// long for one URL is sent as its ListReadPlan says.
class ListPager {
public:
    // Every row of a list read, as PostgrestQuery::execute() gives them.
    static QCoro::Task<Json> readList(PostgrestQuery query);
    // The rows of a read, as PostgrestQuery::forEachRow() hands them over.
    static QCoro::Task<void> forEachRow(PostgrestQuery query, PostgrestQuery::RowSink take,
                                        std::function<void()> restart);

private:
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

    // Every row of a read that one URL holds (a part of a split read included), page by page into
    // `sink`, which lives in the awaiting frame.
    static QCoro::Task<Json> readAll(PostgrestQuery query, const PostgrestQuery::Filter* kept);
    static QCoro::Task<void> readPages(PostgrestQuery query, PageSink* sink);
    // One try of readPages(): false when the read must start over.
    static QCoro::Task<bool> readPagesOnce(PostgrestQuery query, PageSink* sink);
    // The rest of a list whose length the back end does not state: pages until an empty one.
    static QCoro::Task<bool> readUntilEmptyPage(PostgrestQuery first, qint64 have, PageSink* sink);
    // With `counted`, the answer states the whole list's length.
    static QCoro::Task<Page> sendPage(PostgrestQuery page, bool counted);
    // The first request of a list read: as built, sorted after the query's own keys by the page key
    // (a read with a limit but no order of its own is left in the back end's order).
    static PostgrestQuery firstPage(const PostgrestQuery& query);
    // `count` rows of the read from position `offset` on.
    static PostgrestQuery pageAt(const PostgrestQuery& query, qint64 offset, qint64 count);
    // The sort keys of a read by the first page, up to and with the unique page key; none when it
    // is not sorted by that key.
    static std::vector<SortKey> sortKeys(const PostgrestQuery& query);
    static std::vector<std::string> sortKeyColumns(const PostgrestQuery& query);
    // `count` rows of the read after the row whose sort keys are `last`, in the way `step` says
    // (rows_after.h); nothing when that row's keys cannot be written into a request that way, or
    // the request would grow too long.
    static std::optional<PostgrestQuery> pageAfter(const PostgrestQuery& query, const std::vector<Json>& last,
                                                   RowsAfter step, qint64 count);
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
    // The same for a run that starts after the row `boundary` brings (its sort keys only, which end
    // in `before`), read once that row is there.
    static QCoro::Task<bool> readRunAfter(PostgrestQuery first, QCoro::Task<Page> boundary, qint64 position,
                                          qint64 rows, qint64 pageSize, std::function<void(const QByteArray&)> deliver,
                                          std::vector<Json>* before, std::vector<Json>* last);
};
