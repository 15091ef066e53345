#pragma once

#include <QCoro/QCoroTask>

// Lets the event loop run once before the work goes on: what is waiting (painting the progress just
// set, the user's input) is handled first. Long work on the user-interface thread awaits it between
// its parts, so the window stays live without threads or nested event loops.
QCoro::Task<> nextEventLoopTurn();
