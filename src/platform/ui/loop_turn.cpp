#include "platform/ui/loop_turn.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>

namespace {

struct QueuedResume {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<void> nextLoopTurn()
{
    co_await QueuedResume{};
}
