#include "rate_limiter.h"

#include <algorithm>

namespace ulmora::backend {

namespace {

// A full bucket is the same as none: they are dropped now and then, so that keys seen once do not
// stay in memory.
constexpr std::size_t kTakesBetweenSweeps = 1024;

} // namespace

RateLimiter::RateLimiter(int capacity, std::chrono::seconds window)
    : m_capacity(std::max(capacity, 1))
    , m_perSecond(m_capacity / static_cast<double>(std::max<std::chrono::seconds::rep>(window.count(), 1)))
{
}

double RateLimiter::filled(const Bucket& bucket, Clock::time_point now) const
{
    const double seconds = std::chrono::duration<double>(now - bucket.updated).count();
    return std::min(m_capacity, bucket.tokens + std::max(seconds, 0.0) * m_perSecond);
}

bool RateLimiter::take(const std::string& key, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    if (++m_takesSinceSweep >= kTakesBetweenSweeps)
        dropFullBuckets(now);
    auto [it, added] = m_buckets.try_emplace(key, Bucket{m_capacity, now});
    Bucket& bucket = it->second;
    const double tokens = filled(bucket, now);
    if (tokens < 1.0)
        return false;
    bucket = Bucket{tokens - 1.0, now};
    return true;
}

void RateLimiter::dropFullBuckets(Clock::time_point now)
{
    m_takesSinceSweep = 0;
    for (auto it = m_buckets.begin(); it != m_buckets.end();)
        it = filled(it->second, now) >= m_capacity ? m_buckets.erase(it) : std::next(it);
}

std::size_t RateLimiter::bucketCount() const
{
    std::lock_guard lock(m_mutex);
    return m_buckets.size();
}

} // namespace ulmora::backend
