#pragma once

#include "platform/supabase/json_bytes.h"
#include "platform/supabase/postgrest_query.h"

#include <QCoro/QCoroTask>

#include <functional>

// Reads a list whole, whatever cap the back end puts on one answer, and never trusts that cap to
// be any size. Its first answer is asked for the length of the whole list (`Prefer: count=exact`,
// stated back in `Content-Range`). When that answer holds less, the rest follows in pages of the
// first answer's size, in an order made total by the unique page key (`id` unless told otherwise)
// after the query's own sort keys. Each page asks for the rows after the last row read
// (rows_after.h), so the back end finds it without stepping over the rows before it; a long rest is
// read as a few runs side by side, each after a row read at its starting position, and taken in
// order (by position where a row's keys cannot be written back): list_rest_reader.h. The list is
// counted once more beside the last pages. Pages that do not add up, runs that do not meet, or
// another length at the end (the list changed while it was read) start the read over; a list that
// changes under every try fails the read. A back end that does not count is read on by position
// until an empty page comes back. A read too long for one URL is sent as its ListReadPlan says.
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

    // Every row of a read that one URL holds (a part of a split read included), page by page into
    // `sink`, which lives in the awaiting frame.
    static QCoro::Task<Json> readAll(PostgrestQuery query, const PostgrestQuery::Filter* kept);
    static QCoro::Task<void> readPages(PostgrestQuery query, PageSink* sink);
    // One try of readPages(): false when the read must start over.
    static QCoro::Task<bool> readPagesOnce(PostgrestQuery query, PageSink* sink);
    // The rest of a list whose length the back end does not state: pages until an empty one.
    static QCoro::Task<bool> readUntilEmptyPage(PostgrestQuery first, qint64 have, PageSink* sink);
    // The first request of a list read: as built, sorted after the query's own keys by the page key
    // (a read with a limit but no order of its own is left in the back end's order).
    static PostgrestQuery firstPage(const PostgrestQuery& query);
};
