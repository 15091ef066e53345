#include "features/reports/data/bounded_concurrency.h"

#include "support/await_task.h"

#include <QCoro/QCoroTimer>
#include <QTest>

#include <stdexcept>

namespace {

// Operations that take a little while, some longer than others, and note when they start and end.
class Probe {
public:
    int running = 0;
    int mostRunning = 0;
    QList<int> started;
    QList<int> finished;
    QList<int> finishedBeforeStart; // for each start, how many operations had ended
    int failAt = -1;

    QCoro::Task<int> run(int item)
    {
        started.append(item);
        finishedBeforeStart.append(int(finished.size()));
        mostRunning = std::max(mostRunning, ++running);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1 + (7 - item % 8) * 3));
        --running;
        finished.append(item);
        if (item == failAt)
            throw std::runtime_error("operation failed");
        co_return item * 10;
    }
};

QList<int> range(int count)
{
    QList<int> items;
    for (int i = 0; i < count; ++i)
        items.append(i);
    return items;
}

} // namespace

class TestBoundedConcurrency : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chunksOfEightInOrder()
    {
        Probe probe;
        const QList<int> results =
            awaitTask(mapBounded(range(20), [&probe](const int& item) { return probe.run(item); }));
        QList<int> expected;
        for (int i = 0; i < 20; ++i)
            expected.append(i * 10);
        QCOMPARE(results, expected);
        QCOMPARE(probe.mostRunning, 8);
        QCOMPARE(probe.started, range(20));
        // Items 8 to 15 start only after the first eight have all ended, 16 to 19 after sixteen.
        for (int i = 0; i < 20; ++i)
            QCOMPARE(probe.finishedBeforeStart[i], i / 8 * 8);
    }

    void failureEndsTheCallAfterItsChunk()
    {
        Probe probe;
        probe.failAt = 3;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(mapBounded(range(20), [&probe](const int& item) {
                                     return probe.run(item);
                                 })));
        QCOMPARE(probe.started, range(8));
        QCOMPARE(probe.finished.size(), 8); // the whole chunk ended first
        QCOMPARE(probe.running, 0);
    }

    void noItems()
    {
        Probe probe;
        QVERIFY(awaitTask(mapBounded(QList<int>(), [&probe](const int& item) { return probe.run(item); })).isEmpty());
        QVERIFY(probe.started.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBoundedConcurrency)
#include "test_bounded_concurrency.moc"
