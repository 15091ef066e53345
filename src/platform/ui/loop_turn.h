#pragma once

#include <QCoro/QCoroTask>

// Lets the user-interface loop handle what is waiting (input, painting, answers of the back end)
// before the awaiting coroutine goes on. Long work on the loop awaits it between parts of its work,
// so that the window stays live. It runs no loop of its own: the coroutine is resumed by a call
// queued behind what was waiting.
QCoro::Task<void> nextLoopTurn();
