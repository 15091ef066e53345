#pragma once

#include "platform/supabase/json_bytes.h"
#include "platform/supabase/list_page.h"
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

// The rest of a long list read (list_pager.h) after its first answer: pages that each start after
// the last row read (rows_after.h), so that the back end finds every page directly instead of
// stepping over all the rows before it. A long rest is read as a few runs side by side, each from a
// row fetched at its starting position; each run is a part of the list of its own, and its answers
// are taken as they arrive.
class ListRestReader {
public:
    // Takes one answer's rows as rows of the list's part `part`: how many it held, or nothing when
    // the read must start over.
    using AnswerSink = std::function<std::optional<std::size_t>(std::size_t part, const QByteArray& body)>;

    // The rest of a read whose first answer (`firstBody`, `have` rows; part 0) counted the list at
    // `total` rows and held less than the `target` rows, in pages of `pageSize`, to `take`: each run
    // of pages as a part of its own, numbered from 1 in the list's order. The list is counted once
    // more beside the last pages: another length means it changed while it was read. False when it
    // must start over.
    static QCoro::Task<bool> read(PostgrestQuery first, QByteArray firstBody, qint64 have, qint64 target, qint64 total,
                                  qint64 pageSize, AnswerSink take);

private:
    class ClosingCount;

    // One run of a read's rest: `rows` rows from position `position` on, the first after the row
    // whose sort keys are `after` (by position where there are none), a page at a time; each
    // answer goes to `deliver` as it arrives, and the last row's keys end in `last`. It tells
    // `closing` when it asks for its last page. False when it must start over.
    static QCoro::Task<bool> readRun(PostgrestQuery first, std::vector<Json> after, qint64 position, qint64 rows,
                                     qint64 pageSize, ClosingCount* closing,
                                     std::function<void(const QByteArray&)> deliver, std::vector<Json>* last);
    // The same for a run that starts after the row `boundary` brings (its sort keys only, which end
    // in `before`), read once that row is there.
    static QCoro::Task<bool> readRunAfter(PostgrestQuery first, QCoro::Task<ListPage> boundary, qint64 position,
                                          qint64 rows, qint64 pageSize, ClosingCount* closing,
                                          std::function<void(const QByteArray&)> deliver, std::vector<Json>* before,
                                          std::vector<Json>* last);
    // The sort keys of a read by the first page, up to and with the unique page key; none when it
    // is not sorted by that key.
    static std::vector<SortKey> sortKeys(const PostgrestQuery& query);
    static std::vector<std::string> sortKeyColumns(const PostgrestQuery& query);
    // `count` rows of the read after the row whose sort keys are `last`, in the way `step` says
    // (rows_after.h); nothing when that row's keys cannot be written into a request that way, or
    // the request would grow too long.
    static std::optional<PostgrestQuery> pageAfter(const PostgrestQuery& query, const std::vector<Json>& last,
                                                   RowsAfter step, qint64 count);
};
