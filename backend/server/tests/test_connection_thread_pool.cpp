// The threads that serve connections: a task never waits for a busy thread below the limit, waits
// its turn beyond it, threads above the kept number leave when idle, and a shutdown runs what was
// queued.
#include "connection_thread_pool.h"

#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using ulmora::backend::ConnectionThreadPool;
using namespace std::chrono_literals;

namespace {

// Tasks that hold their thread until released, as a connection holds its thread while open.
class Gate {
public:
    std::function<void()> task()
    {
        return [this] {
            std::unique_lock lock(m_mutex);
            ++m_started;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        };
    }
    bool waitForStarted(int count, std::chrono::milliseconds limit = 5s)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_started >= count; });
    }
    int started()
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_started = 0;
    bool m_open = false;
};

bool eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 500; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

} // namespace

class TestConnectionThreadPool : public QObject {
    Q_OBJECT

private slots:
    void busyThreadsDoNotHoldBackANewTask()
    {
        Gate gate;
        ConnectionThreadPool pool(2, 64);
        auto release = qScopeGuard([&] { gate.open(); });
        for (int i = 0; i < 10; ++i)
            pool.enqueue(gate.task());
        QVERIFY(gate.waitForStarted(10));
        gate.open();
        pool.shutdown();
    }

    void beyondTheLimitTasksWaitTheirTurn()
    {
        Gate gate;
        ConnectionThreadPool pool(1, 3);
        auto release = qScopeGuard([&] { gate.open(); });
        for (int i = 0; i < 4; ++i)
            pool.enqueue(gate.task());
        QVERIFY(gate.waitForStarted(3));
        std::this_thread::sleep_for(50ms);
        QCOMPARE(gate.started(), 3);
        QCOMPARE(pool.threadCount(), std::size_t(3));
        gate.open();
        QVERIFY(gate.waitForStarted(4));
        pool.shutdown();
    }

    void threadsAboveTheKeptNumberLeaveWhenIdle()
    {
        Gate gate, again;
        ConnectionThreadPool pool(2, 16, 20ms);
        auto release = qScopeGuard([&] {
            gate.open();
            again.open();
        });
        for (int i = 0; i < 6; ++i)
            pool.enqueue(gate.task());
        QVERIFY(gate.waitForStarted(6));
        QCOMPARE(pool.threadCount(), std::size_t(6));
        gate.open();
        QVERIFY(eventually([&] { return pool.threadCount() == 2; }));
        // Those kept still serve, and more are started again when needed.
        for (int i = 0; i < 4; ++i)
            pool.enqueue(again.task());
        QVERIFY(again.waitForStarted(4));
        again.open();
        pool.shutdown();
    }

    void shutdownRunsWhatWasQueued()
    {
        std::atomic<int> ran{0};
        {
            ConnectionThreadPool pool(1, 1);
            for (int i = 0; i < 20; ++i)
                pool.enqueue([&ran] {
                    std::this_thread::sleep_for(1ms);
                    ++ran;
                });
            pool.shutdown();
            QCOMPARE(ran.load(), 20);
        }
        QCOMPARE(ran.load(), 20);
    }
};

QTEST_GUILESS_MAIN(TestConnectionThreadPool)
#include "test_connection_thread_pool.moc"
