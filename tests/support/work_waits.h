#pragma once

#include "platform/ui/task_scope.h"

#include <QTest>

#include <functional>

// Waiting in live tests of pages for what the program's work brings about, never for a fixed time.
namespace WorkWaits {

inline constexpr int kTimeoutMs = 30000;

// Spins the event loop until `condition` holds (false when it has not within the timeout).
inline bool waitUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, kTimeoutMs);
}

// No work of any page or dialog is left under way.
inline bool noWorkLeft()
{
    return TaskScope::liveTaskCount() == 0;
}

} // namespace WorkWaits
