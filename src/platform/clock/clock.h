#pragma once

#include <QDate>
#include <QDateTime>

#include <cstddef>

// The program's "now" and "today". Pages, dialogs, rules and documents ask here rather than the
// wall clock, so that the program's day can be set (a test runs a page a day behind or ahead of
// the back end's business day).
//
// Dates are the local calendar dates of the machine's time zone, as every date the program shows or
// sends is. The back end judges what has fallen due by its own business day (the landlord's zone),
// which a machine elsewhere may see a day earlier or later; the program does not guess it. Where the
// back end refuses a date as lying in the future, it accepts every date that is today somewhere, so
// the day this clock gives is never refused.
//
// The session's token times are not read here: they are the authentication service's and are
// compared with the real time (SupabaseClientOptions::secondsSinceEpoch).
class Clock {
public:
    Clock() = delete;

    // The local date and time of the program's clock.
    static QDateTime now();
    // The local calendar date of now().
    static QDate today();
    // now() in UTC, for timestamps stored with a zone (archiving times).
    static QDateTime nowUtc();
};

// Sets the program's clock while it lives, then gives back the clock as it was before (the wall
// clock, or an override made earlier that still lives). Only tests and tools make one. Overrides
// may nest; they end in the reverse order of their making.
class ClockOverride {
public:
    // The clock stands still at a local date and time.
    static ClockOverride frozenAt(const QDateTime& localNow);
    // The clock runs with the wall clock, a number of days ahead (or behind, when negative).
    static ClockOverride shiftedByDays(int days);

    ClockOverride(ClockOverride&& other) noexcept;
    ClockOverride& operator=(ClockOverride&&) = delete;
    ClockOverride(const ClockOverride&) = delete;
    ClockOverride& operator=(const ClockOverride&) = delete;
    ~ClockOverride();

private:
    explicit ClockOverride(std::size_t depth);

    // How many overrides lived before this one; none once moved from.
    std::size_t m_depth;
    bool m_active = true;
};
