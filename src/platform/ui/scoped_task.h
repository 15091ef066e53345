#pragma once

#include "platform/ui/task_scope.h"

#include <QCoro/QCoroTask>

#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// The work of a page, a dialog or a widget of one: a coroutine that returns ScopedTask and runs on
// the user-interface thread in the TaskScope of its owner. The owner is the object of a member
// coroutine (a route, or a class with `TaskScope& tasks()`), or the first parameter of a free one
// (a pointer or reference to such an object, or a TaskScope).
//
//     ScopedTask<> UnitsScreen::load()
//     {
//         const auto units = m_units.get();                  // the call below keeps using it
//         const QList<RentalUnit> list = co_await units->getUnits(workspaceId);
//         m_list = list;                                     // runs only while the page is shown
//     }
//
// It starts at once, like a QCoro task, and may be left to run (a load started by a button) or be
// awaited by other work. Every await resumes the coroutine only while its scope lives; once the scope
// has ended (the page was closed, the program is closing) the coroutine is destroyed instead, with
// every coroutine of an ended scope that awaits it, the moment what it awaits comes back. So nothing
// freed is touched, and nothing stays suspended once the calls in flight have come back. Locals
// of the coroutine (a repository held by shared pointer, the values handed to the call) live until
// then; the page object may already be gone, so no local may touch the page when destroyed.
//
// Any awaitable that a QCoro task can await (a QCoro task, a Completer, a reply) can be awaited; the
// call runs to its end even when its awaiter is gone. A plain coroutine that awaits a ScopedTask
// whose scope ends first gets WorkEnded instead of a result. An error that a coroutine nobody awaits
// lets through is written to the log; catch what the page should show.
template <class T = void>
class ScopedTask;

// What a plain coroutine (or work of a scope still live) gets when the work it awaits ended with its
// scope before it could finish.
class WorkEnded : public std::exception {
public:
    const char* what() const noexcept override;
};

namespace scoped_task_detail {

class TaskBase;

// The part of a ScopedTask's promise that the machinery works on.
class PromiseBase {
public:
    explicit PromiseBase(std::shared_ptr<ScopeState> scope);
    ~PromiseBase();
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;

    bool isLive() const { return scope->isLive(); }

    std::shared_ptr<ScopeState> scope;
    std::coroutine_handle<> self;
    // What runs when this coroutine ends: the coroutine that awaits it, if any.
    std::coroutine_handle<> continuation;
    // That coroutine, when it is a ScopedTask too.
    PromiseBase* awaitingParent = nullptr;
    // The task object that holds this coroutine; none once it was left to run on its own.
    TaskBase* owner = nullptr;
    // The action it runs for TaskScope::startOnce, if any.
    const void* actionKey = nullptr;
    // Destroyed together with the coroutine that awaits it.
    bool reapable = false;
    // Lets a teardown queued for later see whether the coroutine still exists.
    std::shared_ptr<PromiseBase*> selfRef;
    std::exception_ptr error;
};

// Ends `frame`, suspended and never to be resumed: it is destroyed together with every coroutine of
// an ended scope that awaits it; the first awaiter of a live scope, or a plain coroutine, resumes
// and gets WorkEnded.
void tearDown(PromiseBase* frame);
// Resumes `frame` while its scope lives; otherwise tears it down.
void resumeOrTearDown(PromiseBase* frame);
// Tears `frame` down from the event loop: for a coroutine that cannot be destroyed where it stands.
void tearDownLater(PromiseBase* frame);
// Where a coroutine goes when it has ended.
std::coroutine_handle<> finalTransfer(PromiseBase& frame) noexcept;
void reportUnawaitedError(const std::exception_ptr& error);

// Holds a coroutine: destroys it once it has ended, or leaves it to run on.
class TaskBase {
public:
    TaskBase(const TaskBase&) = delete;
    TaskBase& operator=(const TaskBase&) = delete;

    // Marks the coroutine as running the action `key` of its scope (TaskScope::startOnce).
    void markAction(const void* key);

protected:
    TaskBase() = default;
    explicit TaskBase(PromiseBase* promise) noexcept
        : m_promise(promise)
    {
        m_promise->owner = this;
    }
    TaskBase(TaskBase&& other) noexcept
        : m_promise(std::exchange(other.m_promise, nullptr))
    {
        if (m_promise)
            m_promise->owner = this;
    }
    TaskBase& operator=(TaskBase&& other) noexcept
    {
        if (this != &other) {
            release();
            m_promise = std::exchange(other.m_promise, nullptr);
            if (m_promise)
                m_promise->owner = this;
        }
        return *this;
    }
    ~TaskBase() { release(); }

    void release() noexcept;

    PromiseBase* m_promise = nullptr;

    friend void tearDown(PromiseBase* frame);
};

struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> handle) noexcept
    {
        return finalTransfer(handle.promise());
    }
    void await_resume() const noexcept {}
};

// What awaiting `A` gives inside a coroutine.
template <class A>
auto awaitResultOf(A& awaitable)
{
    if constexpr (requires { awaitable.operator co_await(); })
        return awaitable.operator co_await().await_resume();
    else
        return awaitable.await_resume();
}
template <class A>
using AwaitResult = decltype(awaitResultOf(std::declval<A&>()));

// The answer of a call that a coroutine awaits, kept apart from the coroutine so the call can end
// after the coroutine has gone.
struct PendingBase {
    // Called once the answer is in: resumes the awaiting coroutine or tears it down.
    void finish();

    PromiseBase* waiter = nullptr;
    bool starting = false;
    bool finished = false;
    std::exception_ptr error;
};

template <class R>
struct Pending : PendingBase {
    std::optional<R> value;
};
template <>
struct Pending<void> : PendingBase {
};

// Awaits `awaitable` to its end, whoever still waits for the answer.
template <class R, class A>
QCoro::Task<void> awaitToEnd(std::shared_ptr<Pending<R>> pending, A awaitable)
{
    try {
        if constexpr (std::is_void_v<R>) {
            co_await std::move(awaitable);
        } else {
            R result = co_await std::move(awaitable);
            pending->value.emplace(std::move(result));
        }
    } catch (...) {
        pending->error = std::current_exception();
    }
    pending->finish();
}

template <class A>
class PendingAwaiter {
public:
    using Result = AwaitResult<A>;

    explicit PendingAwaiter(A awaitable)
        : m_awaitable(std::move(awaitable))
    {
    }
    PendingAwaiter(const PendingAwaiter&) = delete;
    PendingAwaiter& operator=(const PendingAwaiter&) = delete;
    ~PendingAwaiter()
    {
        if (m_pending)
            m_pending->waiter = nullptr;
    }

    bool await_ready() const noexcept { return false; }

    template <class P>
    bool await_suspend(std::coroutine_handle<P> handle)
    {
        PromiseBase& frame = handle.promise();
        m_pending = std::make_shared<Pending<Result>>();
        m_pending->waiter = &frame;
        m_pending->starting = true;
        awaitToEnd<Result, A>(m_pending, std::move(m_awaitable));
        m_pending->starting = false;
        if (!m_pending->finished)
            return true;
        m_pending->waiter = nullptr;
        if (frame.isLive())
            return false;
        tearDownLater(&frame);
        return true;
    }

    Result await_resume()
    {
        if (m_pending->error)
            std::rethrow_exception(m_pending->error);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*m_pending->value);
    }

private:
    A m_awaitable;
    std::shared_ptr<Pending<Result>> m_pending;
};

template <class U>
class ChildAwaiter {
public:
    explicit ChildAwaiter(ScopedTask<U>&& child)
        : m_child(std::move(child))
    {
    }

    bool await_ready() const noexcept { return false; }

    template <class P>
    bool await_suspend(std::coroutine_handle<P> handle)
    {
        PromiseBase& frame = handle.promise();
        if (PromiseBase* child = m_child.promise(); child && !child->self.done()) {
            child->continuation = handle;
            child->awaitingParent = &frame;
            return true;
        }
        // The child has already ended (or its scope did).
        if (frame.isLive())
            return false;
        tearDownLater(&frame);
        return true;
    }

    U await_resume() { return m_child.takeResult(); }

private:
    ScopedTask<U> m_child;
};

template <class T>
concept HasTaskScope = requires(T& owner)
{
    {
        owner.tasks()
        } -> std::same_as<TaskScope&>;
};

template <class T>
concept ScopeSource = std::same_as<std::remove_cv_t<T>, TaskScope> || HasTaskScope<T> ||
    (std::is_pointer_v<T>&& HasTaskScope<std::remove_pointer_t<T>>);

template <class T>
std::shared_ptr<ScopeState> scopeStateOf(T& source)
{
    if constexpr (std::same_as<std::remove_cv_t<T>, TaskScope>)
        return source.state();
    else if constexpr (std::is_pointer_v<T>)
        return source->tasks().state();
    else
        return source.tasks().state();
}

template <class T>
class PromiseCommon : public PromiseBase {
public:
    using PromiseBase::PromiseBase;

    ScopedTask<T> get_return_object() noexcept;
    std::suspend_never initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }

    template <class U>
    ChildAwaiter<U> await_transform(ScopedTask<U>&& child)
    {
        return ChildAwaiter<U>(std::move(child));
    }
    template <class U>
    ChildAwaiter<U> await_transform(ScopedTask<U>& child)
    {
        return ChildAwaiter<U>(std::move(child));
    }
    // A QCoro task named by a variable is awaited, and used up, like one made in place.
    template <class U>
    PendingAwaiter<QCoro::Task<U>> await_transform(QCoro::Task<U>& task)
    {
        return PendingAwaiter<QCoro::Task<U>>(std::move(task));
    }
    template <class A>
    PendingAwaiter<std::remove_cvref_t<A>> await_transform(A&& awaitable)
    {
        return PendingAwaiter<std::remove_cvref_t<A>>(std::forward<A>(awaitable));
    }
};

template <class T>
class Promise : public PromiseCommon<T> {
public:
    template <class First, class... Rest>
    requires ScopeSource<First>
    explicit Promise(First& first, Rest&...)
        : PromiseCommon<T>(scopeStateOf(first))
    {
    }

    void return_value(T&& value) { m_value.emplace(std::move(value)); }
    void return_value(const T& value) { m_value.emplace(value); }
    template <class U>
    requires(!std::same_as<std::remove_cvref_t<U>, T> && std::constructible_from<T, U&&>) void return_value(U&& value)
    {
        m_value.emplace(std::forward<U>(value));
    }

    T take()
    {
        if (this->error)
            std::rethrow_exception(this->error);
        return std::move(*m_value);
    }

private:
    std::optional<T> m_value;
};

template <>
class Promise<void> : public PromiseCommon<void> {
public:
    template <class First, class... Rest>
    requires ScopeSource<First>
    explicit Promise(First& first, Rest&...)
        : PromiseCommon<void>(scopeStateOf(first))
    {
    }

    void return_void() noexcept {}

    void take()
    {
        if (error)
            std::rethrow_exception(error);
    }
};

// A marker whose address names the action of a member coroutine.
template <auto Method>
inline constexpr char kActionKey = 0;

template <class Method>
struct MemberClass;
template <class R, class C, class... A>
struct MemberClass<R (C::*)(A...)> {
    using type = C;
};
template <class R, class C, class... A>
struct MemberClass<R (C::*)(A...) const> {
    using type = const C;
};

} // namespace scoped_task_detail

template <class T>
class ScopedTask : public scoped_task_detail::TaskBase {
public:
    using promise_type = scoped_task_detail::Promise<T>;
    using value_type = T;

    ScopedTask() = default;
    ScopedTask(ScopedTask&&) noexcept = default;
    ScopedTask& operator=(ScopedTask&&) noexcept = default;

    // The coroutine has ended (or its scope ended it).
    bool isDone() const { return !m_promise || m_promise->self.done(); }

    // Awaited by a plain coroutine (QCoro::Task).
    bool await_ready() const noexcept { return isDone(); }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        m_promise->continuation = awaiting;
        m_promise->awaitingParent = nullptr;
    }
    T await_resume() { return takeResult(); }

    // The result, or what the coroutine threw; WorkEnded when its scope ended it.
    T takeResult()
    {
        if (!m_promise)
            throw WorkEnded();
        return static_cast<promise_type*>(m_promise)->take();
    }

    scoped_task_detail::PromiseBase* promise() const { return m_promise; }

private:
    explicit ScopedTask(promise_type* promise) noexcept
        : TaskBase(promise)
    {
    }
    friend class scoped_task_detail::PromiseCommon<T>;
};

template <class T>
ScopedTask<T> scoped_task_detail::PromiseCommon<T>::get_return_object() noexcept
{
    auto handle = std::coroutine_handle<Promise<T>>::from_promise(static_cast<Promise<T>&>(*this));
    self = handle;
    selfRef = std::make_shared<PromiseBase*>(this);
    return ScopedTask<T>(static_cast<Promise<T>*>(this));
}

// Starts the member coroutine `Method` of `owner` unless the same action, started earlier in
// `owner`'s scope, is still running: a second press of a button whose work runs does nothing.
//
//     connect(row, &UnitRow::tapped, this, [this, unit] { startOnce<&UnitsScreen::tapUnit>(*this, unit); });
template <auto Method, class Owner, class... Args>
void startOnce(Owner& owner, Args&&... args)
{
    using Class = typename scoped_task_detail::MemberClass<decltype(Method)>::type;
    const void* key = &scoped_task_detail::kActionKey<Method>;
    if (owner.tasks().isRunning(key))
        return;
    auto task = (static_cast<Class&>(owner).*Method)(std::forward<Args>(args)...);
    task.markAction(key);
}
