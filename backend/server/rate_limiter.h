#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ulmora::backend {

// Token buckets, one per key (a client address, an e-mail address), as the hosted authentication
// service limits its endpoints: a bucket holds `capacity` requests and fills again at `capacity`
// per `window`, so a burst of `capacity` passes, then one request each window / capacity.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(int capacity, std::chrono::seconds window);

    // Takes one request from the key's bucket; false (and nothing taken) when it is empty.
    bool take(const std::string& key, Clock::time_point now = Clock::now());

    std::size_t bucketCount() const;

private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };
    double filled(const Bucket& bucket, Clock::time_point now) const;
    void dropFullBuckets(Clock::time_point now); // with m_mutex held

    const double m_capacity;
    const double m_perSecond;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
    std::size_t m_takesSinceSweep = 0;
};

} // namespace ulmora::backend
