#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace scoped_task_detail {

// What a scope's work shares with the scope, and what outlives it while that work still runs.
struct ScopeState {
    // The widget whose code the work runs: a route, or a widget inside one.
    QPointer<QWidget> owner;
    bool ended = false;
    int liveTasks = 0;
    // The actions started with TaskScope::startOnce that are still running.
    std::vector<const void*> runningActions;

    // The work may resume the owner's code: the scope has not ended, the owner exists and the route
    // that holds it is still shown.
    bool isLive() const;
};

} // namespace scoped_task_detail

// The scope of the work (ScopedTask coroutines) that a page, a dialog or a widget of one runs.
// Every route owns one, which ends when the route stops being shown; a widget that runs work of its
// own outside a route's members owns one too.
//
// Work of an ended scope never resumes: each of its coroutines is destroyed, without running another
// line of it, at the moment the call it awaits comes back (so whatever that call still uses in the
// coroutine lives until then); coroutines waiting on nothing are destroyed at once. What the call
// itself was doing (a save, an export writing its file) runs to its end.
class TaskScope {
public:
    explicit TaskScope(QWidget* owner);
    ~TaskScope();
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

    // No coroutine of this scope resumes from now on.
    void end();
    bool hasEnded() const { return m_state->ended; }
    bool isLive() const { return m_state->isLive(); }

    // Coroutines of this scope not yet destroyed.
    int liveTasks() const { return m_state->liveTasks; }
    // Coroutines of every scope not yet destroyed: 0 once all work has ended.
    static int liveTaskCount();

    // The action `key` started earlier is still running.
    bool isRunning(const void* key) const;

    const std::shared_ptr<scoped_task_detail::ScopeState>& state() const { return m_state; }

private:
    std::shared_ptr<scoped_task_detail::ScopeState> m_state;
};
