#include "support/program_clock.h"

#include "support/ledger_seed.h"

#include <QTime>

#include <stdexcept>

namespace ProgramClock {

ClockOverride onBusinessDay(int days)
{
    return ClockOverride::frozenAt(QDateTime(LedgerSeed::businessToday().addDays(days), QTime(12, 0)));
}

QDate latestDateAnywhere()
{
    // The back end's own time, so that the date belongs to the same moment as its business day.
    const QDate date = QDate::fromString(
        LedgerSeed::sqlValue(QStringLiteral("select (now() at time zone 'Pacific/Kiritimati')::date")), Qt::ISODate);
    if (!date.isValid())
        throw std::runtime_error("The back end gave no date.");
    return date;
}

} // namespace ProgramClock
