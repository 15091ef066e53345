#pragma once

#include <QDate>
#include <QDateTime>

// The program's "now" and "today". Pages, dialogs, rules and documents ask here rather than the
// wall clock, so that the program's day can be set (a test runs a page a day behind or ahead of
// the back end's business day). Dates are the local calendar dates of the machine's time zone,
// as every date the program shows or sends is.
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

// Sets the program's clock while it lives, then gives the wall clock back. Only tests and tools
// make one; at most one lives at a time.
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
    ClockOverride() = default;
    bool m_active = true;
};
