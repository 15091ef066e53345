// Idle keep-alive connections do not hold back a new one: each open connection keeps a thread of
// the service, and a new connection used to wait until an idle one timed out (up to 5 seconds).
#include "service_fixture.h"

#include <QTest>

#include <chrono>
#include <memory>
#include <vector>

using namespace servicetest;

class LiveTestConnections : public QObject {
    Q_OBJECT

private slots:
    void newConnectionIsNotHeldBackByIdleOnes()
    {
        const std::string url = setting("SUPABASE_URL");
        std::vector<std::unique_ptr<httplib::Client>> idle;
        for (int i = 0; i < 100; ++i) {
            auto client = std::make_unique<httplib::Client>(url);
            client->set_keep_alive(true);
            const auto reply = client->Get("/local/v1/confirmed");
            QVERIFY(reply);
            QCOMPARE(reply->status, 200);
            idle.push_back(std::move(client)); // stays connected, idle
        }

        const auto started = std::chrono::steady_clock::now();
        httplib::Client fresh(url);
        const auto reply = fresh.Get("/local/v1/confirmed");
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
        // Not a measure of speed (bench/server/bench_idle_connections measures that): a new connection
        // that waits for an idle one to time out takes seconds.
        QVERIFY2(waited < std::chrono::seconds(1), std::to_string(waited.count()).c_str());

        // The idle connections still work.
        for (auto& client : idle) {
            const auto again = client->Get("/local/v1/confirmed");
            QVERIFY(again);
            QCOMPARE(again->status, 200);
        }
    }
};

QTEST_GUILESS_MAIN(LiveTestConnections)
#include "live_test_connections.moc"
