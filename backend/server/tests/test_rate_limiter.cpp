// The token buckets of the authentication service's rate limits: a burst of the capacity, then one
// request each window / capacity, each key on its own, and full buckets forgotten.
#include "rate_limiter.h"

#include <QTest>

using ulmora::backend::RateLimiter;
using namespace std::chrono_literals;

class TestRateLimiter : public QObject {
    Q_OBJECT

private slots:
    void burstThenOneEachInterval()
    {
        RateLimiter limiter(30, 300s); // the hosted service's: 30, filled again over 5 minutes
        const auto start = RateLimiter::Clock::now();
        for (int i = 0; i < 30; ++i)
            QVERIFY(limiter.take("address 127.0.0.1", start));
        QVERIFY(!limiter.take("address 127.0.0.1", start));
        QVERIFY(!limiter.take("address 127.0.0.1", start + 9s));
        QVERIFY(limiter.take("address 127.0.0.1", start + 10s));
        QVERIFY(!limiter.take("address 127.0.0.1", start + 10s));
        // A refused request takes nothing: after another 10 s, one more.
        QVERIFY(limiter.take("address 127.0.0.1", start + 20s));
        // Never more than the capacity, however long the key waited.
        for (int i = 0; i < 30; ++i)
            QVERIFY(limiter.take("address 127.0.0.1", start + 24h));
        QVERIFY(!limiter.take("address 127.0.0.1", start + 24h));
    }

    void keysHaveBucketsOfTheirOwn()
    {
        RateLimiter limiter(2, 60s);
        const auto now = RateLimiter::Clock::now();
        QVERIFY(limiter.take("email a@example.test", now));
        QVERIFY(limiter.take("email a@example.test", now));
        QVERIFY(!limiter.take("email a@example.test", now));
        QVERIFY(limiter.take("email b@example.test", now));
        QVERIFY(limiter.take("address 127.0.0.2", now));
    }

    // Keys seen once are not kept: full buckets are dropped as requests come.
    void fullBucketsAreForgotten()
    {
        RateLimiter limiter(5, 10s);
        const auto start = RateLimiter::Clock::now();
        for (int i = 0; i < 1000; ++i)
            QVERIFY(limiter.take("email " + std::to_string(i) + "@example.test", start));
        QCOMPARE(limiter.bucketCount(), std::size_t(1000));
        for (int i = 0; i < 100; ++i)
            QVERIFY(limiter.take("address 127.0.0.1", start + 20s + i * 2s));
        QCOMPARE(limiter.bucketCount(), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestRateLimiter)
#include "test_rate_limiter.moc"
