// Idle keep-alive connections do not hold back a new one: each open connection keeps a thread of
// the service, and a new connection used to wait until an idle one timed out (up to 5 seconds).
#include "service_fixture.h"

#include <QTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace servicetest;

class LiveTestConnections : public QObject {
    Q_OBJECT

private slots:
    // One connection after another, each left open and idle after its first request: 101 in all,
    // so the last ones come while 100 idle connections are open.
    void newConnectionIsNotHeldBackByIdleOnes()
    {
        const std::string url = setting("SUPABASE_URL");
        std::vector<std::unique_ptr<httplib::Client>> open;
        std::chrono::milliseconds slowest{0};
        for (int i = 0; i <= 100; ++i) {
            const auto started = std::chrono::steady_clock::now();
            auto client = std::make_unique<httplib::Client>(url);
            client->set_keep_alive(true);
            const auto reply = client->Get("/local/v1/confirmed");
            slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - started));
            QVERIFY(reply);
            QCOMPARE(reply->status, 200);
            open.push_back(std::move(client));
        }
        // Not a measure of speed (bench/server/bench_idle_connections measures that): a new connection
        // that waits for an idle one to time out takes seconds.
        QVERIFY2(slowest < std::chrono::seconds(1), (std::to_string(slowest.count()) + " ms").c_str());
    }
};

QTEST_GUILESS_MAIN(LiveTestConnections)
#include "live_test_connections.moc"
