#include "platform/supabase/list_rest_reader.h"

#include "core/utils/settled_task.h"
#include "platform/supabase/list_page.h"
#include "platform/supabase/rows_after.h"
#include "platform/supabase/supabase_client.h"

#include <QStringList>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// Runs of one read side by side, at most (Qt keeps six connections to a host).
constexpr qint64 kRunsAtOnce = 4;
// A run is worth the request that finds its start when it has at least this many pages to read:
// that request and its pages take no more round trips than the pages read after the run before.
constexpr qint64 kPagesPerRun = 2;
// Pages in a row of one value of the first sort key after which the rest of that value's rows is
// asked for alone: a page after the last row would step over all of them read so far.
constexpr int kPagesOfOneKey = 4;

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The text of the first or the last element of a JSON list of objects, found without reading the
// others; nothing for an empty list or other text. The text between two unescaped quotes is a
// string, so braces inside strings are passed over.
std::optional<QByteArray> firstObject(const QByteArray& list)
{
    qsizetype i = 0;
    while (i < list.size() && isBlank(list[i]))
        ++i;
    if (i >= list.size() || list[i] != '[')
        return std::nullopt;
    ++i;
    while (i < list.size() && isBlank(list[i]))
        ++i;
    if (i >= list.size() || list[i] != '{')
        return std::nullopt;
    const qsizetype start = i;
    int depth = 0;
    bool inString = false;
    for (; i < list.size(); ++i) {
        const char c = list[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return list.mid(start, i - start + 1);
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> lastObject(const QByteArray& list)
{
    qsizetype i = list.size() - 1;
    while (i >= 0 && isBlank(list[i]))
        --i;
    if (i < 0 || list[i] != ']')
        return std::nullopt;
    --i;
    while (i >= 0 && isBlank(list[i]))
        --i;
    if (i < 0 || list[i] != '}')
        return std::nullopt;
    const qsizetype end = i;
    int depth = 0;
    bool inString = false;
    for (; i >= 0; --i) {
        const char c = list[i];
        if (c == '"') {
            // A quote after an odd number of backslashes is part of a string.
            qsizetype backslashes = 0;
            while (i - 1 - backslashes >= 0 && list[i - 1 - backslashes] == '\\')
                ++backslashes;
            if (backslashes % 2 == 0)
                inString = !inString;
        } else if (inString) {
            continue;
        } else if (c == '}' || c == ']') {
            ++depth;
        } else if ((c == '{' || c == '[') && --depth == 0) {
            return list.mid(i, end - i + 1);
        }
    }
    return std::nullopt;
}

// A row's values of the sort keys, in their order; none when it lacks one or is not a row.
std::vector<Json> keysOf(const std::optional<QByteArray>& object, const std::vector<std::string>& columns)
{
    if (!object || columns.empty())
        return {};
    Json row;
    try {
        row = parseJsonBytes(*object);
    } catch (const std::exception&) {
        return {};
    }
    std::vector<Json> keys;
    for (const std::string& column : columns) {
        const auto value = row.is_object() ? row.find(column) : row.end();
        if (value == row.end())
            return {};
        keys.push_back(*value);
    }
    return keys;
}

} // namespace

std::vector<SortKey> ListRestReader::sortKeys(const PostgrestQuery& query)
{
    std::vector<SortKey> keys;
    for (const PostgrestQuery::Order& order : query.m_orders) {
        keys.push_back({order.column, order.direction == SortDirection::descending});
        if (order.column == query.m_pageKey)
            return keys;
    }
    return {};
}

std::vector<std::string> ListRestReader::sortKeyColumns(const PostgrestQuery& query)
{
    std::vector<std::string> columns;
    for (const SortKey& key : sortKeys(query))
        columns.push_back(key.column.toStdString());
    return columns;
}

std::optional<PostgrestQuery> ListRestReader::pageAfter(const PostgrestQuery& query, const std::vector<Json>& last,
                                                        RowsAfter step, qint64 count)
{
    std::optional<QueryParameters> after = rowsAfterFilters(sortKeys(query), last, step);
    if (!after)
        return std::nullopt;
    PostgrestQuery page = query;
    page.m_after = std::move(*after);
    page.m_limit = count;
    const SupabaseClientOptions& options = query.m_client->options();
    if (urlWithQuery(options.url, QStringLiteral("/rest/v1/") + query.m_table, encodedQuery(page.parameters()))
            .toEncoded()
            .size() > options.maxUrlLength)
        return std::nullopt;
    return page;
}

// The list counted once more, from the first request, as soon as every run has asked for the page
// that ends it: the count and the last pages are on their way together.
class ListRestReader::ClosingCount {
public:
    ClosingCount(const PostgrestQuery& first, std::size_t runs)
        : m_first(first)
        , m_runsToEnd(runs)
    {
    }

    // A run has asked for its last page.
    void runEnds()
    {
        if (--m_runsToEnd == 0)
            answer.emplace(ListPage::send(ListPage::at(m_first, 0, 1), true));
    }

    // The count's answer on its way, once every run has asked for its last page.
    std::optional<QCoro::Task<ListPage>> answer;

private:
    PostgrestQuery m_first;
    std::size_t m_runsToEnd;
};

QCoro::Task<bool> ListRestReader::read(PostgrestQuery first, QByteArray firstBody, qint64 have, qint64 target,
                                       qint64 total, qint64 pageSize, AnswerSink take)
{
    const std::vector<std::string> columns = sortKeyColumns(first);
    const qint64 remaining = target - have;
    const qint64 pages = (remaining + pageSize - 1) / pageSize;
    const std::size_t runs =
        columns.empty() ? 1 : static_cast<std::size_t>(std::clamp<qint64>(pages / kPagesPerRun, 1, kRunsAtOnce));

    // Where each run starts, on a page's boundary so that every page but the list's last is whole,
    // and the row just before: the first answer's last row, then rows read at those positions
    // (their sort keys only), all asked for at once. The first run starts at once; each other one
    // as soon as its row is there.
    std::vector<qint64> starts(runs + 1);
    for (std::size_t run = 0; run < runs; ++run)
        starts[run] = have + pages * static_cast<qint64>(run) / static_cast<qint64>(runs) * pageSize;
    starts[runs] = target;
    std::vector<std::vector<Json>> before(runs);
    before[0] = keysOf(lastObject(firstBody), columns);
    firstBody.clear();
    QStringList keyColumns;
    for (const std::string& column : columns)
        keyColumns << QString::fromStdString(column);

    // Once an answer cannot be taken the read starts over, and the answers still on their way are
    // passed over.
    qint64 taken = 0;
    bool failed = false;
    std::vector<std::vector<Json>> lasts(runs);
    ClosingCount closing(first, runs);
    std::vector<QCoro::Task<bool>> reads;
    for (std::size_t run = 0; run < runs; ++run) {
        const std::size_t part = run + 1;
        std::function<void(const QByteArray&)> deliver = [&take, &taken, &failed, part](const QByteArray& body) {
            if (failed)
                return;
            if (const std::optional<std::size_t> count = take(part, body))
                taken += static_cast<qint64>(*count);
            else
                failed = true;
        };
        const qint64 rows = starts[run + 1] - starts[run];
        if (run == 0) {
            reads.push_back(
                readRun(first, before[0], starts[0], rows, pageSize, &closing, std::move(deliver), &lasts[0]));
            continue;
        }
        PostgrestQuery boundary = ListPage::at(first, starts[run] - 1, 1);
        boundary.m_select = keyColumns.join(QLatin1Char(','));
        reads.push_back(readRunAfter(first, ListPage::send(std::move(boundary), false), starts[run], rows, pageSize,
                                     &closing, std::move(deliver), &before[run], &lasts[run]));
    }
    std::exception_ptr failure;
    bool complete = true;
    for (std::size_t run = 0; run < runs; ++run)
        complete = co_await settled(std::move(reads[run]), failure) && complete;
    std::optional<qint64> counted;
    if (closing.answer) {
        const ListPage check = co_await settled(std::move(*closing.answer), failure);
        counted = check.total;
    }
    if (failure)
        std::rethrow_exception(failure);
    // Another length now means the list changed while it was read.
    if (!complete || failed || taken != remaining || counted != total)
        co_return false;
    // Each run ends on the row the next one started after, or the list changed between them (a run
    // whose rows do not hold the sort keys went by position, as a read without runs does).
    for (std::size_t run = 0; run + 1 < runs; ++run) {
        if (!before[run + 1].empty() && !lasts[run].empty() && lasts[run] != before[run + 1])
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> ListRestReader::readRunAfter(PostgrestQuery first, QCoro::Task<ListPage> boundary, qint64 position,
                                               qint64 rows, qint64 pageSize, ClosingCount* closing,
                                               std::function<void(const QByteArray&)> deliver,
                                               std::vector<Json>* before, std::vector<Json>* last)
{
    const ListPage page = co_await std::move(boundary);
    if (page.beyondEnd || page.rows != 1)
        co_return false; // the list has fewer rows than it was counted with
    *before = keysOf(lastObject(page.body), sortKeyColumns(first));
    co_return co_await readRun(std::move(first), *before, position, rows, pageSize, closing, std::move(deliver), last);
}

QCoro::Task<bool> ListRestReader::readRun(PostgrestQuery first, std::vector<Json> after, qint64 position, qint64 rows,
                                          qint64 pageSize, ClosingCount* closing,
                                          std::function<void(const QByteArray&)> deliver, std::vector<Json>* last)
{
    const std::vector<std::string> columns = sortKeyColumns(first);
    RowsAfter step = RowsAfter::row;
    int pagesOfOneKey = 0;
    qint64 got = 0;
    bool ended = false; // the page that should end the run has been asked for
    // The rows of an answer are handed over once the next page is asked for, so that the back end
    // finds that page while they are read here.
    QByteArray held;
    while (got < rows) {
        const qint64 asked = std::min(pageSize, rows - got);
        if (step == RowsAfter::row && pagesOfOneKey >= kPagesOfOneKey && after.size() == 2)
            step = RowsAfter::tiesOfFirstKey;
        std::optional<PostgrestQuery> page;
        if (!after.empty())
            page = pageAfter(first, after, step, asked);
        const bool byPosition = !page;
        if (byPosition)
            page = ListPage::at(first, position + got, asked);
        QCoro::Task<ListPage> request = ListPage::send(std::move(*page), false);
        if (!ended && got + asked == rows) {
            ended = true;
            closing->runEnds();
        }
        if (!held.isEmpty())
            deliver(std::exchange(held, QByteArray()));
        ListPage answer = co_await std::move(request);
        if (answer.beyondEnd || !answer.rows || *answer.rows > asked)
            co_return false;
        const qint64 count = *answer.rows;
        if (count > 0) {
            std::vector<Json> keys = keysOf(lastObject(answer.body), columns);
            const std::vector<Json> firstKeys = keysOf(firstObject(answer.body), columns);
            const bool oneKey =
                !keys.empty() && !firstKeys.empty() && !after.empty() && firstKeys[0] == keys[0] && after[0] == keys[0];
            pagesOfOneKey = oneKey ? pagesOfOneKey + 1 : 0;
            after = std::move(keys);
            held = std::move(answer.body);
            got += count;
        }
        if (byPosition) {
            if (count == 0)
                co_return false; // counted rows that are not there: the list changed
            continue;
        }
        if (step == RowsAfter::tiesOfFirstKey) {
            // The value's rows go on while whole pages of them come; after them, the rows past it.
            if (count < asked)
                step = RowsAfter::pastFirstKey;
            continue;
        }
        if (count > 0) {
            step = RowsAfter::row;
            continue;
        }
        // No row with a first key after the last one: the rows without one come next, once. No row
        // at all after the last one while the count says there are more: the list changed.
        if (step == RowsAfter::nullsOfFirstKey || after.size() < 2 || after.front().is_null())
            co_return false;
        step = RowsAfter::nullsOfFirstKey;
    }
    if (!held.isEmpty())
        deliver(held);
    *last = std::move(after);
    co_return true;
}
