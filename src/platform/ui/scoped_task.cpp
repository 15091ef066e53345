/*
 * Decides who destroys a coroutine frame and whether it may still resume. A task object owns its
 * frame until release; a frame let go while running destroys itself in finalTransfer.
 * resumeOrTearDown and finalTransfer ask isLive first, and work whose scope has ended is torn down
 * together with the ended coroutines awaiting it.
 */
#include "platform/ui/scoped_task.h"

#include "platform/diagnostics/caught_failure.h"
#include "platform/diagnostics/log_categories.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

const char* WorkEnded::what() const noexcept
{
    return "The work ended with the page or dialog that ran it.";
}

namespace scoped_task_detail {

extern int g_liveTasks;

PromiseBase::PromiseBase(std::shared_ptr<ScopeState> scopeState)
    : scope(std::move(scopeState))
{
    ++g_liveTasks;
    ++scope->liveTasks;
}

PromiseBase::~PromiseBase()
{
    --g_liveTasks;
    --scope->liveTasks;
    if (actionKey) {
        auto& running = scope->runningActions;
        // Removes one entry only: the same key can be listed once for each running task marked
        // with it.
        const auto found = std::find(running.begin(), running.end(), actionKey);
        if (found != running.end())
            running.erase(found);
    }
    // Tells a call queued by tearDownLater that the frame is gone.
    if (selfRef)
        *selfRef = nullptr;
}

void TaskBase::release() noexcept
{
    PromiseBase* promise = std::exchange(m_promise, nullptr);
    if (!promise)
        return;
    promise->owner = nullptr;
    // reapable is set by tearDown: a suspended child is then destroyed with its parent instead of
    // being left to run.
    if (promise->self.done() || promise->reapable) {
        promise->self.destroy();
        return;
    }
    // Left to run on its own; whoever awaited it through this object is gone.
    if (promise->awaitingParent || promise->continuation) {
        promise->awaitingParent = nullptr;
        promise->continuation = {};
    }
}

void TaskBase::markAction(const void* key)
{
    // Finished work is not listed: its frame may live on with the task object and would keep the
    // key listed.
    if (!m_promise || m_promise->self.done())
        return;
    m_promise->actionKey = key;
    m_promise->scope->runningActions.push_back(key);
}

void tearDown(PromiseBase* frame)
{
    PromiseBase* top = frame;
    top->reapable = true;
    // If live A awaits ended B, which awaits ended C, tearing down C climbs to B and stops; B's
    // destruction takes C with it, and then A resumes.
    while (PromiseBase* parent = top->awaitingParent) {
        if (parent->isLive())
            break;
        parent->reapable = true;
        top = parent;
    }
    // Resumed afterwards: a coroutine of a live scope, or a plain one, awaiting the ended work. Its
    // task object no longer holds the work, so awaiting it gives WorkEnded.
    const std::coroutine_handle<> awaiting = top->continuation;
    if (TaskBase* owner = std::exchange(top->owner, nullptr))
        owner->m_promise = nullptr;
    top->self.destroy();
    if (awaiting)
        awaiting.resume();
}

void resumeOrTearDown(PromiseBase* frame)
{
    if (frame->isLive())
        frame->self.resume();
    else
        tearDown(frame);
}

void tearDownLater(PromiseBase* frame)
{
    // Weak, because the frame can be destroyed before the queued call runs.
    const std::weak_ptr<PromiseBase*> ref = frame->selfRef;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [ref] {
            if (const std::shared_ptr<PromiseBase*> alive = ref.lock(); alive && *alive)
                tearDown(*alive);
        },
        Qt::QueuedConnection);
}

std::coroutine_handle<> finalTransfer(PromiseBase& frame) noexcept
{
    if (frame.continuation) {
        const std::coroutine_handle<> next = frame.continuation;
        if (PromiseBase* parent = frame.awaitingParent; parent && !parent->isLive()) {
            tearDown(parent); // destroys this coroutine as well
            return std::noop_coroutine();
        }
        return next;
    }
    // An owned frame stays until its task object releases it; one without an owner is destroyed
    // here, after its error is reported.
    if (!frame.owner) {
        if (frame.error)
            reportUnawaitedError(frame.error);
        frame.self.destroy();
    }
    return std::noop_coroutine();
}

void reportUnawaitedError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const WorkEnded&) {
        // the work it awaited ended with its own scope: nothing to report
    } catch (...) {
        logCaught("Work that nobody awaited ended with an error", error);
    }
}

void PendingBase::finish()
{
    finished = true;
    if (starting)
        return;
    // Cleared before resuming, so another finish resumes nothing.
    if (PromiseBase* frame = std::exchange(waiter, nullptr))
        resumeOrTearDown(frame);
}

} // namespace scoped_task_detail
