#pragma once

#include <QtGlobal>

#include <functional>

// Told, while a long list is read, how many of its rows have arrived so far; a read that starts over
// counts from none again. Empty: nobody is told.
using RowsRead = std::function<void(qsizetype rowsSoFar)>;
