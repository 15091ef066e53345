#pragma once

#include <QEventLoop>
#include <QTimer>

#include "platform/ui/scoped_task.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Runs a task to its end in a local event loop (tests only) and returns its result or rethrows
// what it threw. A task that has not ended after `timeout` fails the call. (QCoro 0.8's own
// QCoro::waitFor never returns when the task throws.)
namespace detail {

template <typename T>
struct TaskOutcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
};

template <typename T>
QCoro::Task<void> runToEnd(QCoro::Task<T> task, TaskOutcome<T>& outcome, QEventLoop& loop)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.done = true;
    loop.quit();
}

template <typename T>
QCoro::Task<T> plainTask(ScopedTask<T> task)
{
    if constexpr (std::is_void_v<T>)
        co_await std::move(task);
    else
        co_return co_await std::move(task);
}

} // namespace detail

template <typename T>
T awaitTask(QCoro::Task<T>&& task, std::chrono::milliseconds timeout = std::chrono::seconds(60));

// The same for the work of a page or dialog; WorkEnded when its page closed first.
template <typename T>
T awaitTask(ScopedTask<T>&& task, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    return awaitTask(detail::plainTask<T>(std::move(task)), timeout);
}

template <typename T>
T awaitTask(QCoro::Task<T>&& task, std::chrono::milliseconds timeout)
{
    QEventLoop loop;
    detail::TaskOutcome<T> outcome;
    QCoro::Task<void> runner = detail::runToEnd<T>(std::move(task), outcome, loop);
    if (!outcome.done) {
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!outcome.done)
        throw std::runtime_error("The task did not end in time.");
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}
