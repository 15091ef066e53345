#include "platform/clock/clock.h"

#include <QtGlobal>

#include <optional>

namespace {

// What an override set: a frozen moment, or an offset from the wall clock.
struct ClockSetting {
    std::optional<QDateTime> frozen;
    qint64 offsetDays = 0;
};

std::optional<ClockSetting>& setting()
{
    static std::optional<ClockSetting> value;
    return value;
}

} // namespace

QDateTime Clock::now()
{
    const std::optional<ClockSetting>& current = setting();
    if (!current)
        return QDateTime::currentDateTime();
    if (current->frozen)
        return *current->frozen;
    return QDateTime::currentDateTime().addDays(current->offsetDays);
}

QDate Clock::today()
{
    return now().date();
}

QDateTime Clock::nowUtc()
{
    return now().toUTC();
}

ClockOverride ClockOverride::frozenAt(const QDateTime& localNow)
{
    Q_ASSERT(!setting());
    setting() = ClockSetting{localNow.toLocalTime(), 0};
    return ClockOverride();
}

ClockOverride ClockOverride::shiftedByDays(int days)
{
    Q_ASSERT(!setting());
    setting() = ClockSetting{std::nullopt, days};
    return ClockOverride();
}

ClockOverride::ClockOverride(ClockOverride&& other) noexcept
    : m_active(other.m_active)
{
    other.m_active = false;
}

ClockOverride::~ClockOverride()
{
    if (m_active)
        setting().reset();
}
