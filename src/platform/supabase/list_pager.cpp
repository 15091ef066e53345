// Reading a list whole through whatever cap the back end applies: the tries, the first answer and
// its count, and where the rows of each answer go (one JSON list, or row by row as it is read).
#include "platform/supabase/list_pager.h"

#include "core/utils/settled_task.h"
#include "platform/supabase/backend_error.h"
#include "platform/supabase/in_filter_matcher.h"
#include "platform/supabase/list_page.h"
#include "platform/supabase/list_read_plan.h"
#include "platform/supabase/list_rest_reader.h"
#include "platform/supabase/quick_json_reader.h"
#include "platform/supabase/supabase_client.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// Tries of a read whose list changes while it is read, before the read fails.
constexpr int kListReadTries = 3;

std::runtime_error incompleteList(const char* why)
{
    return std::runtime_error(std::string("A list could not be read whole: ") + why);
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

} // namespace

// Where the pager puts the rows of each answer: the answers of one part of the list in order, the
// parts interleaved.
class ListPager::PageSink {
public:
    virtual ~PageSink() = default;
    // Takes the rows of one answer, which lie in part `part` of the list: how many it held (kept or
    // not), or nothing when the read must start over.
    virtual std::optional<std::size_t> take(std::size_t part, const QByteArray& body) = 0;
    // Everything taken so far is void: the rows come again from the first.
    virtual void restart() = 0;
};

// Collects the rows in one JSON list, only those that `kept` matches when it is given.
class ListPager::JsonListSink final : public PageSink {
public:
    explicit JsonListSink(const PostgrestQuery::Filter* kept)
    {
        if (kept)
            m_matcher.emplace(kept->column, kept->values);
    }

    std::optional<std::size_t> take(std::size_t part, const QByteArray& body) override
    {
        Json rows = PostgrestQuery::listOf(parseAnswerBytes(body));
        const std::size_t received = rows.size();
        if (part >= m_parts.size())
            m_parts.resize(part + 1, Json::array());
        Json& kept = m_parts[part];
        if (kept.empty() && !m_matcher) {
            kept = std::move(rows);
            return received;
        }
        for (Json& row : rows) {
            if (!m_matcher || m_matcher->matches(row))
                kept.push_back(std::move(row));
        }
        return received;
    }
    void restart() override { m_parts.clear(); }

    Json takeRows()
    {
        Json rows = Json::array();
        for (Json& part : m_parts) {
            if (rows.empty())
                rows = std::move(part);
            else
                for (Json& row : part)
                    rows.push_back(std::move(row));
        }
        m_parts.clear();
        return rows;
    }

private:
    std::optional<InFilterMatcher> m_matcher;
    std::vector<Json> m_parts;
};

// Hands each row to the reader's `take` as the answer is read, without holding the list.
class ListPager::RowStreamSink final : public PageSink {
public:
    RowStreamSink(const PostgrestQuery::Filter* kept, PostgrestQuery::RowSink take, std::function<void()> restart)
        : m_take(std::move(take))
        , m_restart(std::move(restart))
    {
        if (kept)
            m_matcher.emplace(kept->column, kept->values);
    }

    std::optional<std::size_t> take(std::size_t part, const QByteArray& body) override
    {
        const auto takeKept = [this, part](const Json& row) {
            if (!m_matcher || m_matcher->matches(row))
                m_take(part, row);
        };
        if (!m_generalParser) {
            if (const std::optional<std::size_t> count =
                    readJsonListQuickly(body.constData(), body.constData() + body.size(), takeKept)) {
                ++m_pages;
                return count;
            }
            // Text the quick reader leaves alone, after it may have handed over some of its rows: the
            // general parser reads it. The earlier pages are gone, so past the first the read starts over.
            if (m_pages > 0) {
                m_generalParser = true;
                return std::nullopt;
            }
            m_restart();
        }
        const Json rows = PostgrestQuery::listOf(parseAnswerBytes(body));
        for (const Json& row : rows)
            takeKept(row);
        ++m_pages;
        return rows.size();
    }
    void restart() override
    {
        m_pages = 0;
        m_restart();
    }

private:
    PostgrestQuery::RowSink m_take;
    std::function<void()> m_restart;
    std::optional<InFilterMatcher> m_matcher;
    std::size_t m_pages = 0;
    bool m_generalParser = false;
};

QCoro::Task<Json> ListPager::readList(PostgrestQuery query)
{
    ListReadPlan plan = ListReadPlan::of(query);
    if (plan.whole) {
        PostgrestQuery whole = std::move(*plan.whole);
        co_return co_await readAll(std::move(whole), plan.kept ? &*plan.kept : nullptr);
    }

    Json joined = Json::array();
    for (const PostgrestQuery& part : plan.parts) {
        Json rows = co_await readAll(part, nullptr);
        for (Json& row : rows)
            joined.push_back(std::move(row));
    }
    if (!query.m_orders.empty())
        sortRows(joined, query.m_orders);
    co_return joined;
}

PostgrestQuery ListPager::firstPage(const PostgrestQuery& query)
{
    PostgrestQuery first = query;
    if (query.m_limit && query.m_orders.empty())
        return first;
    const bool sortedByKey =
        std::any_of(query.m_orders.begin(), query.m_orders.end(),
                    [&query](const PostgrestQuery::Order& order) { return order.column == query.m_pageKey; });
    if (!sortedByKey)
        first.m_orders.push_back({query.m_pageKey, SortDirection::descending});
    return first;
}

QCoro::Task<void> ListPager::forEachRow(PostgrestQuery query, PostgrestQuery::RowSink take,
                                        std::function<void()> restart)
{
    if (query.m_method != PostgrestQuery::Method::get) {
        const Json rows = co_await PostgrestQuery::send(std::move(query), PostgrestQuery::Shape::list);
        for (const Json& row : rows)
            take(0, row);
        co_return;
    }
    ListReadPlan plan = ListReadPlan::of(query);
    if (plan.whole) {
        RowStreamSink sink(plan.kept ? &*plan.kept : nullptr, std::move(take), std::move(restart));
        PostgrestQuery whole = std::move(*plan.whole);
        co_await readPages(std::move(whole), &sink);
        co_return;
    }
    const Json rows = co_await readList(std::move(query));
    for (const Json& row : rows)
        take(0, row);
}

QCoro::Task<Json> ListPager::readAll(PostgrestQuery query, const PostgrestQuery::Filter* kept)
{
    JsonListSink sink(kept);
    co_await readPages(std::move(query), &sink);
    co_return sink.takeRows();
}

QCoro::Task<void> ListPager::readPages(PostgrestQuery query, PageSink* sink)
{
    for (int attempt = 1;; ++attempt) {
        if (co_await readPagesOnce(query, sink))
            co_return;
        if (attempt == kListReadTries)
            throw incompleteList("it changed while it was read, each time it was tried.");
        sink->restart();
    }
}

QCoro::Task<bool> ListPager::readPagesOnce(PostgrestQuery query, PageSink* sink)
{
    const PostgrestQuery first = firstPage(query);
    const ListPage answer = co_await ListPage::send(first, true);
    if (answer.beyondEnd)
        co_return false;
    const auto takeRest = [sink](std::size_t part, const QByteArray& body) { return sink->take(part, body); };
    const std::optional<qint64> counted =
        answer.total ? std::optional(query.m_limit ? std::min(*answer.total, *query.m_limit) : *answer.total)
                     : std::nullopt;
    if (counted && answer.rows && *answer.rows > 0 && *answer.rows < *counted) {
        // The first answer states that it holds less than the list: the rest is asked for by what
        // it states before its rows are taken here, so that the back end reads on while they are.
        // Rows that do not add up to what it stated start the read over.
        const qint64 have = *answer.rows;
        QCoro::Task<bool> rest =
            ListRestReader::read(first, answer.body, have, *counted, *answer.total, have, takeRest);
        std::optional<std::size_t> received;
        std::exception_ptr failure;
        try {
            received = sink->take(0, answer.body);
        } catch (...) {
            failure = std::current_exception();
        }
        // Awaited even after the first answer failed, so that nothing is left running.
        const bool restRead = co_await settled(std::move(rest), failure);
        if (failure)
            std::rethrow_exception(failure);
        const bool whole = received && static_cast<qint64>(*received) == have && restRead;
        co_return whole;
    }
    const std::optional<std::size_t> received = sink->take(0, answer.body);
    if (!received)
        co_return false;
    qint64 have = static_cast<qint64>(*received);
    if (!answer.total)
        co_return co_await readUntilEmptyPage(first, have, sink);

    const qint64 total = *answer.total;
    const qint64 target = query.m_limit ? std::min(total, *query.m_limit) : total;
    if (have >= target)
        co_return true;
    if (have == 0)
        throw incompleteList("the back end counted rows that it did not send.");

    // The back end answers at most `have` rows at a time: the rest in pages of that size.
    co_return co_await ListRestReader::read(first, answer.body, have, target, total, have, takeRest);
}

QCoro::Task<bool> ListPager::readUntilEmptyPage(PostgrestQuery first, qint64 have, PageSink* sink)
{
    // Without the list's length, the first answer may be the whole list or only as much as the back
    // end answers at once: read on until a page comes back empty.
    const qint64 pageSize = have;
    while (have > 0) {
        if (first.m_limit && have >= *first.m_limit)
            break;
        const qint64 count = first.m_limit ? std::min(pageSize, *first.m_limit - have) : pageSize;
        PostgrestQuery page = ListPage::at(first, have, count);
        const ListPage answer = co_await ListPage::send(std::move(page), false);
        if (answer.beyondEnd)
            break;
        const std::optional<std::size_t> taken = sink->take(0, answer.body);
        if (!taken)
            co_return false;
        if (*taken == 0)
            break;
        have += static_cast<qint64>(*taken);
    }
    co_return true;
}
