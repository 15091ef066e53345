#include "platform/ui/completer.h"
#include "platform/ui/page.h"
#include "platform/ui/scoped_task.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// What the work of the test pages did; it outlives the pages.
struct Trace {
    int resumed = 0;     // lines of page code run after an await
    int localsAlive = 0; // locals of page work not yet destroyed
    int callEnded = 0;   // calls awaited by page work that ran to their end
    int caught = 0;
    QString lastError;
};

// A local of page work that says when it is destroyed.
class Witness {
public:
    explicit Witness(Trace& trace)
        : m_trace(&trace)
    {
        ++m_trace->localsAlive;
    }
    Witness(const Witness&) = delete;
    ~Witness() { --m_trace->localsAlive; }

private:
    Trace* m_trace;
};

// A call that a page awaits: it waits for its gate and then ends on its own, page or no page.
QCoro::Task<int> gatedCall(Completer<int> gate, std::shared_ptr<Trace> trace)
{
    const std::optional<int> value = co_await gate;
    ++trace->callEnded;
    if (!value)
        throw std::runtime_error("refused");
    co_return *value;
}

class WorkPage : public Page {
public:
    explicit WorkPage(std::shared_ptr<Trace> trace)
        : m_trace(std::move(trace))
    {
    }

    // Awaits one gated call and then touches the page.
    ScopedTask<int> awaitOne(Completer<int> gate)
    {
        const Witness local(*m_trace);
        int value = 0;
        try {
            value = co_await gatedCall(gate, m_trace);
        } catch (const std::exception& error) {
            ++m_trace->caught;
            m_lastError = QString::fromUtf8(error.what()); // touches the page
            co_return -1;
        }
        ++m_trace->resumed;
        m_value = value; // touches the page
        co_return value;
    }

    // Two reads one after the other, through a member coroutine of the page.
    ScopedTask<> awaitTwo(Completer<int> first, Completer<int> second)
    {
        const Witness local(*m_trace);
        const int a = co_await awaitOne(first);
        ++m_trace->resumed;
        const int b = co_await awaitOne(second);
        ++m_trace->resumed;
        m_value = a + b;
    }

    // Ends being shown (as a pop does), then awaits something that answers at once.
    ScopedTask<> closeThenAwait()
    {
        Route::markNotShown(this);
        Completer<int> ready;
        ready.complete(1);
        co_await ready;
        ++m_trace->resumed;
        m_value = 1;
    }

    ScopedTask<> failUnawaited()
    {
        Completer<int> ready;
        ready.complete(1);
        co_await ready;
        throw std::runtime_error("nobody caught this");
    }

    ScopedTask<> pressed(Completer<int> gate)
    {
        ++m_presses;
        co_await gatedCall(gate, m_trace);
        ++m_trace->resumed;
    }

    // Awaits work of another page.
    ScopedTask<> awaitOther(WorkPage* other, Completer<int> gate)
    {
        try {
            const int value = co_await other->awaitOne(gate);
            m_value = value;
            ++m_trace->resumed;
        } catch (const WorkEnded&) {
            m_lastError = QStringLiteral("ended");
            ++m_trace->caught;
        }
    }

    int value() const { return m_value; }
    int presses() const { return m_presses; }
    QString lastError() const { return m_lastError; }

private:
    std::shared_ptr<Trace> m_trace;
    int m_value = 0;
    int m_presses = 0;
    QString m_lastError;
};

// A widget of a page with work of its own.
class WorkWidget : public QWidget {
public:
    explicit WorkWidget(std::shared_ptr<Trace> trace, QWidget* parent)
        : QWidget(parent)
        , m_trace(std::move(trace))
        , m_tasks(this)
    {
    }

    TaskScope& tasks() { return m_tasks; }

    ScopedTask<> run(Completer<int> gate)
    {
        co_await gatedCall(gate, m_trace);
        ++m_trace->resumed;
        setObjectName(QStringLiteral("ran")); // touches the widget
    }

private:
    std::shared_ptr<Trace> m_trace;
    TaskScope m_tasks;
};

// Closes a page as the navigator does, then lets its deferred deletion run.
void closeAndDelete(Page* page)
{
    Route::retire(page);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Lets queued completions run.
void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents();
}

} // namespace

class TestScopedTask : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QCOMPARE(TaskScope::liveTaskCount(), 0); }

    void resumesWhileThePageIsShown()
    {
        auto trace = std::make_shared<Trace>();
        WorkPage page(trace);
        Completer<int> gate;
        page.awaitOne(gate);
        QCOMPARE(TaskScope::liveTaskCount(), 1);
        gate.complete(7);
        settle();
        QCOMPARE(page.value(), 7);
        QCOMPARE(trace->resumed, 1);
        QCOMPARE(trace->localsAlive, 0);
    }

    // The call awaited when the page closed runs to its end; the page's code after the await never
    // runs, and the coroutine's locals live until the call has come back.
    void aClosedPageIsNeverResumed()
    {
        auto trace = std::make_shared<Trace>();
        auto* page = new WorkPage(trace);
        Completer<int> gate;
        page->awaitOne(gate);
        closeAndDelete(page);
        QCOMPARE(trace->localsAlive, 1);
        QCOMPARE(TaskScope::liveTaskCount(), 1);
        gate.complete(7);
        settle();
        QCOMPARE(trace->callEnded, 1);
        QCOMPARE(trace->resumed, 0);
        QCOMPARE(trace->localsAlive, 0);
        QCOMPARE(TaskScope::liveTaskCount(), 0);
    }

    // A failed call after the close does not reach the page's catch either.
    void aFailureAfterTheCloseIsNotShown()
    {
        auto trace = std::make_shared<Trace>();
        auto* page = new WorkPage(trace);
        Completer<int> gate;
        page->awaitOne(gate);
        closeAndDelete(page);
        gate.cancel();
        settle();
        QCOMPARE(trace->callEnded, 1);
        QCOMPARE(trace->caught, 0);
        QCOMPARE(TaskScope::liveTaskCount(), 0);
    }

    void failuresReachThePagesCatch()
    {
        auto trace = std::make_shared<Trace>();
        WorkPage page(trace);
        Completer<int> gate;
        page.awaitOne(gate);
        gate.cancel();
        settle();
        QCOMPARE(trace->caught, 1);
        QCOMPARE(page.lastError(), QStringLiteral("refused"));
    }

    void closingBetweenTwoReadsEndsTheWholeChain_data()
    {
        QTest::addColumn<bool>("duringFirst");
        QTest::newRow("during the first read") << true;
        QTest::newRow("during the second read") << false;
    }
    void closingBetweenTwoReadsEndsTheWholeChain()
    {
        QFETCH(bool, duringFirst);
        auto trace = std::make_shared<Trace>();
        auto* page = new WorkPage(trace);
        Completer<int> first;
        Completer<int> second;
        page->awaitTwo(first, second);
        QCOMPARE(TaskScope::liveTaskCount(), 2);
        int resumedBeforeClose = 0;
        if (!duringFirst) {
            first.complete(1);
            settle();
            resumedBeforeClose = trace->resumed;
            QCOMPARE(resumedBeforeClose, 2);
        }
        closeAndDelete(page);
        (duringFirst ? first : second).complete(2);
        settle();
        QCOMPARE(trace->resumed, resumedBeforeClose);
        QCOMPARE(trace->localsAlive, 0);
        QCOMPARE(TaskScope::liveTaskCount(), 0);
    }

    // The work ended by its page's own close does not go on after an await that answers at once.
    void workThatClosesItsPageStopsAtItsNextAwait()
    {
        auto trace = std::make_shared<Trace>();
        auto* page = new WorkPage(trace);
        page->closeThenAwait();
        QCOMPARE(trace->resumed, 0);
        settle();
        QCOMPARE(trace->resumed, 0);
        QCOMPARE(page->value(), 0);
        QCOMPARE(TaskScope::liveTaskCount(), 0);
        delete page;
    }

    // A plain coroutine awaiting page work whose page closes gets WorkEnded.
    void aPlainAwaiterGetsWorkEnded()
    {
        auto trace = std::make_shared<Trace>();
        auto* page = new WorkPage(trace);
        Completer<int> gate;
        ScopedTask<int> work = page->awaitOne(gate);
        QTimer::singleShot(0, [page, gate]() mutable {
            closeAndDelete(page);
            gate.complete(3);
        });
        QVERIFY_THROWS_EXCEPTION(WorkEnded, awaitTask(std::move(work)));
        QCOMPARE(trace->resumed, 0);
    }

    void aPlainAwaiterGetsTheResult()
    {
        auto trace = std::make_shared<Trace>();
        WorkPage page(trace);
        Completer<int> gate;
        ScopedTask<int> work = page.awaitOne(gate);
        QTimer::singleShot(0, [gate]() mutable { gate.complete(5); });
        QCOMPARE(awaitTask(std::move(work)), 5);
    }

    // Work of a page that is still shown, awaiting work of a page that closed, resumes with WorkEnded.
    void workOfAnotherPageThatClosesEndsWithWorkEnded()
    {
        auto trace = std::make_shared<Trace>();
        WorkPage opener(trace);
        auto* other = new WorkPage(trace);
        Completer<int> gate;
        opener.awaitOther(other, gate);
        closeAndDelete(other);
        gate.complete(4);
        settle();
        QCOMPARE(opener.lastError(), QStringLiteral("ended"));
        QCOMPARE(opener.value(), 0);
        QCOMPARE(TaskScope::liveTaskCount(), 0);
    }

    // The awaited work finishes on a page still shown; the page that awaited it has closed.
    void anAwaiterWhoseScopeEndedIsNotResumedByFinishedWork()
    {
        auto trace = std::make_shared<Trace>();
        auto* opener = new WorkPage(trace);
        WorkPage other(trace);
        Completer<int> gate;
        opener->awaitOther(&other, gate);
        closeAndDelete(opener);
        gate.complete(4);
        settle();
        QCOMPARE(other.value(), 4);
        QCOMPARE(trace->resumed, 1); // the other page only
        QCOMPARE(trace->caught, 0);
        QCOMPARE(TaskScope::liveTaskCount(), 0);
    }

    void aSecondPressWhileTheActionRunsDoesNothing()
    {
        auto trace = std::make_shared<Trace>();
        WorkPage page(trace);
        Completer<int> gate;
        startOnce<&WorkPage::pressed>(page, gate);
        startOnce<&WorkPage::pressed>(page, gate);
        QCOMPARE(page.presses(), 1);
        gate.complete(1);
        settle();
        Completer<int> next;
        startOnce<&WorkPage::pressed>(page, next);
        QCOMPARE(page.presses(), 2);
        next.complete(1);
        settle();
    }

    void aWidgetsWorkEndsWithItsPage()
    {
        auto trace = std::make_shared<Trace>();
        auto* page = new WorkPage(trace);
        auto* widget = new WorkWidget(trace, page);
        Completer<int> gate;
        widget->run(gate);
        Route::markNotShown(page);
        gate.complete(1);
        settle();
        QCOMPARE(trace->resumed, 0);
        QVERIFY(widget->objectName().isEmpty());
        delete page;
    }

    void anErrorNobodyAwaitedIsLogged()
    {
        auto trace = std::make_shared<Trace>();
        WorkPage page(trace);
        QTest::ignoreMessage(QtWarningMsg, "Work that nobody awaited ended with an error: nobody caught this");
        page.failUnawaited();
        settle();
    }
};

QTEST_MAIN(TestScopedTask)
#include "test_scoped_task.moc"
