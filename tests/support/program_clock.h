#pragma once

#include "platform/clock/clock.h"

#include <QDate>

// The program's clock set against the back end's business day (the landlord's local date, by which
// the back end books what falls due), for tests of pages that show "today".
namespace ProgramClock {

// Stops the program's clock at noon of the back end's business day moved by `days` (a day behind
// it when -1): what a machine in another time zone sees.
ClockOverride onBusinessDay(int days = 0);

// The latest calendar date anywhere now (UTC+14): the furthest a machine's local date can run ahead
// of the business day, a day ahead for most of the day.
QDate latestDateAnywhere();

} // namespace ProgramClock
