#include "platform/ui/event_loop_turn.h"

#include <QCoro/QCoroTimer>

#include <chrono>

QCoro::Task<> nextEventLoopTurn()
{
    // A timer of no length fires once the events already waiting have been handled.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}
