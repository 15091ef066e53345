#pragma once

#include "platform/ui/completer.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "platform/ui/window_layers.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTest>

#include <exception>
#include <memory>
#include <optional>

// What tests of dialogs and sheets share: a window to open them in, a way to collect what they
// close with, and a submit callback whose answer the test scripts.
namespace dialogkit {

// A shown window whose home page opens the dialogs.
struct DialogWindow {
    DialogWindow()
    {
        layers.resize(900, 760);
        layers.navigator()->setHome(home);
        layers.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layers));
    }

    // Whatever is still open closes without a result, and its opener resumes before the window
    // goes, so no awaiting coroutine outlives the test.
    ~DialogWindow()
    {
        layers.navigator()->popUntilFirst();
        QCoreApplication::sendPostedEvents();
    }
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    Navigator* navigator() const { return layers.navigator(); }

    template <class T>
    T* top() const
    {
        return qobject_cast<T*>(layers.navigator()->topRoute());
    }

    WindowLayers layers;
    Page* home = new Page;
};

// What a dialog closed with, once it has arrived at its opener.
template <class R>
struct Outcome {
    bool arrived = false;
    std::optional<R> value;
};

template <class R>
QCoro::Task<void> collectInto(Completer<R> completer, std::shared_ptr<Outcome<R>> outcome)
{
    outcome->value = co_await completer;
    outcome->arrived = true;
}

// Awaits `completer` in the background, like an opener does.
template <class R>
std::shared_ptr<Outcome<R>> collect(Completer<R> completer)
{
    auto outcome = std::make_shared<Outcome<R>>();
    collectInto<R>(std::move(completer), outcome);
    return outcome;
}

// The answer of a submit callback: a value, a thrown error, or held until the test releases it.
template <class R>
class ScriptedAnswer {
public:
    explicit ScriptedAnswer(R value = R{})
        : m_value(std::move(value))
    {
    }

    void succeedWith(R value)
    {
        m_value = std::move(value);
        m_error = nullptr;
    }
    template <class E>
    void failWith(E error)
    {
        m_error = std::make_exception_ptr(std::move(error));
    }
    // The next answers wait until release().
    void hold() { m_gate = std::make_unique<Completer<bool>>(); }
    void release()
    {
        if (m_gate) {
            m_gate->complete(true);
        }
    }

    int calls() const { return m_calls; }

    QCoro::Task<R> next()
    {
        ++m_calls;
        return run(this, m_gate ? std::optional<Completer<bool>>(*m_gate) : std::nullopt);
    }
    QCoro::Task<void> nextIgnoringValue()
    {
        ++m_calls;
        return runIgnoringValue(this, m_gate ? std::optional<Completer<bool>>(*m_gate) : std::nullopt);
    }

private:
    static QCoro::Task<R> run(ScriptedAnswer* self, std::optional<Completer<bool>> gate)
    {
        if (gate) {
            co_await *gate;
        }
        if (self->m_error) {
            std::rethrow_exception(self->m_error);
        }
        co_return self->m_value;
    }
    static QCoro::Task<void> runIgnoringValue(ScriptedAnswer* self, std::optional<Completer<bool>> gate)
    {
        co_await run(self, std::move(gate));
    }

    R m_value;
    std::exception_ptr m_error;
    std::unique_ptr<Completer<bool>> m_gate;
    int m_calls = 0;
};

} // namespace dialogkit
