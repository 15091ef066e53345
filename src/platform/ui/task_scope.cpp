#include "platform/ui/task_scope.h"

#include "platform/ui/route.h"

#include <algorithm>

namespace scoped_task_detail {

int g_liveTasks = 0;

bool ScopeState::isLive() const
{
    if (ended || !owner)
        return false;
    for (const QWidget* widget = owner; widget; widget = widget->parentWidget()) {
        if (const auto* route = qobject_cast<const Route*>(widget))
            return route->isShown();
    }
    return true;
}

} // namespace scoped_task_detail

TaskScope::TaskScope(QWidget* owner)
    : m_state(std::make_shared<scoped_task_detail::ScopeState>())
{
    m_state->owner = owner;
}

TaskScope::~TaskScope()
{
    end();
}

void TaskScope::end()
{
    m_state->ended = true;
}

int TaskScope::liveTaskCount()
{
    return scoped_task_detail::g_liveTasks;
}

bool TaskScope::isRunning(const void* key) const
{
    const auto& running = m_state->runningActions;
    return std::find(running.cbegin(), running.cend(), key) != running.cend();
}
