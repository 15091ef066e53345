#pragma once

#include <QList>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace bounded_concurrency_detail {

template <typename R>
struct Settled {
    std::optional<R> value;
    std::exception_ptr error;
};

// Waits for `task` and keeps its result or its error, so that every task of a group can be waited for
// before any error is passed on.
template <typename R>
QCoro::Task<Settled<R>> settle(QCoro::Task<R> task)
{
    Settled<R> settled;
    try {
        settled.value.emplace(co_await std::move(task));
    } catch (...) {
        settled.error = std::current_exception();
    }
    co_return settled;
}

} // namespace bounded_concurrency_detail

// Waits for every task of `tasks` (which already run) and returns their results in order; when any
// failed, rethrows the first failure by position once all have ended.
template <typename R>
QCoro::Task<QList<R>> awaitAll(std::vector<QCoro::Task<R>> tasks)
{
    using namespace bounded_concurrency_detail;
    std::vector<QCoro::Task<Settled<R>>> waiting;
    waiting.reserve(tasks.size());
    for (QCoro::Task<R>& task : tasks)
        waiting.push_back(settle(std::move(task)));
    std::vector<Settled<R>> outcomes;
    outcomes.reserve(waiting.size());
    for (QCoro::Task<Settled<R>>& task : waiting)
        outcomes.push_back(co_await std::move(task));
    QList<R> results;
    results.reserve(qsizetype(outcomes.size()));
    for (Settled<R>& outcome : outcomes) {
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        results.append(std::move(*outcome.value));
    }
    co_return results;
}

// Runs `operation` (an item to a task) over `items` in consecutive chunks of `chunkSize`: every item
// of a chunk at once, the next chunk only when the whole chunk has ended, so at most `chunkSize`
// operations run at any time. The results keep the items' order. When an operation fails, the call
// fails with that error once its chunk has ended, and later chunks are not started.
template <typename Item, typename Operation>
auto mapBounded(QList<Item> items, Operation operation, qsizetype chunkSize = 8)
    -> QCoro::Task<QList<typename std::invoke_result_t<Operation&, const Item&>::value_type>>
{
    using Result = typename std::invoke_result_t<Operation&, const Item&>::value_type;
    QList<Result> results;
    results.reserve(items.size());
    for (qsizetype start = 0; start < items.size(); start += chunkSize) {
        std::vector<QCoro::Task<Result>> chunk;
        for (qsizetype i = start; i < std::min(items.size(), start + chunkSize); ++i)
            chunk.push_back(operation(items[i]));
        results.append(co_await awaitAll(std::move(chunk)));
    }
    co_return results;
}
