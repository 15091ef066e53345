#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <utility>

// Awaits a task started earlier, one of several running side by side. A failure is kept in
// `failure` (the first one only) and a default value returned, so that the caller still awaits
// the other tasks, leaving none running, before it rethrows:
//   auto a = readA(); auto b = readB();   // both on their way
//   std::exception_ptr failure;
//   A x = co_await settled(std::move(a), failure);
//   B y = co_await settled(std::move(b), failure);
//   if (failure) std::rethrow_exception(failure);
template <typename T>
QCoro::Task<T> settled(QCoro::Task<T> task, std::exception_ptr& failure)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    co_return T();
}
