#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// A one-shot result that a coroutine awaits: `std::optional<T> value = co_await completer;`.
//
// Whoever produces the result calls complete() or cancel() exactly once; later calls are ignored.
// The awaiting coroutine is never resumed from inside complete(): the resumption is queued on a
// long-lived context object (the application unless given), so the producer — a dialog being
// closed, a page being popped — may be deleted right after completing without stranding the
// awaiting coroutine. A completer is a cheap handle; copies share one result.
template <class T>
class Completer {
public:
    explicit Completer(QObject* context = nullptr)
        : m_state(std::make_shared<State>())
    {
        m_state->context = context ? context : QCoreApplication::instance();
    }

    void complete(T value) { finish(std::optional<T>(std::move(value))); }
    void cancel() { finish(std::nullopt); }
    void finish(std::optional<T> value)
    {
        if (m_state->finished) {
            return;
        }
        m_state->finished = true;
        m_state->value = std::move(value);
        if (m_state->waiter) {
            scheduleResume(m_state);
        }
    }

    bool isFinished() const { return m_state->finished; }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_state->waiter = handle;
        if (m_state->finished) {
            scheduleResume(m_state);
        }
    }
    std::optional<T> await_resume() { return std::move(m_state->value); }

private:
    struct State {
        bool finished = false;
        std::optional<T> value;
        std::coroutine_handle<> waiter;
        QPointer<QObject> context;
    };

    static void scheduleResume(const std::shared_ptr<State>& state)
    {
        QObject* context = state->context.data();
        if (!context) {
            return;
        }
        QMetaObject::invokeMethod(
            context,
            [state] {
                const std::coroutine_handle<> waiter = std::exchange(state->waiter, nullptr);
                if (waiter) {
                    waiter.resume();
                }
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<State> m_state;
};
