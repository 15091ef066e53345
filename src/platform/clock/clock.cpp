#include "platform/clock/clock.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace {

// What an override set: a frozen moment, or an offset from the wall clock.
struct ClockSetting {
    std::optional<QDateTime> frozen;
    qint64 offsetDays = 0;
};

// The overrides alive, oldest first; the last one is in force.
std::vector<ClockSetting>& settings()
{
    static std::vector<ClockSetting> stack;
    return stack;
}

} // namespace

QDateTime Clock::now()
{
    const std::vector<ClockSetting>& stack = settings();
    if (stack.empty())
        return QDateTime::currentDateTime();
    const ClockSetting& current = stack.back();
    if (current.frozen)
        return *current.frozen;
    return QDateTime::currentDateTime().addDays(current.offsetDays);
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
    Q_ASSERT(localNow.isValid());
    settings().push_back(ClockSetting{localNow.toLocalTime(), 0});
    return ClockOverride(settings().size() - 1);
}

ClockOverride ClockOverride::shiftedByDays(int days)
{
    settings().push_back(ClockSetting{std::nullopt, days});
    return ClockOverride(settings().size() - 1);
}

ClockOverride::ClockOverride(std::size_t depth)
    : m_depth(depth)
{
}

ClockOverride::ClockOverride(ClockOverride&& other) noexcept
    : m_depth(other.m_depth)
    , m_active(other.m_active)
{
    other.m_active = false;
}

ClockOverride::~ClockOverride()
{
    if (!m_active)
        return;
    // An override made after this one and still alive would outlive the setting it replaced.
    Q_ASSERT(settings().size() == m_depth + 1);
    settings().resize(m_depth);
}
