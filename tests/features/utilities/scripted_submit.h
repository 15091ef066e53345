#pragma once

#include "platform/ui/completer.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// A submit callback of a dialog or page that records what it was given and answers as the test
// scripts it: with a result, with a thrown error, and optionally only once the test releases it.
template <class Values, class Result>
class ScriptedSubmit {
public:
    struct State {
        QList<Values> calls;
        Result result{};
        std::function<void()> failure; // throws when set
        std::optional<Completer<bool>> gate;
    };

    ScriptedSubmit()
        : m_state(std::make_shared<State>())
    {
    }

    std::function<QCoro::Task<Result>(Values)> callback() const
    {
        std::shared_ptr<State> state = m_state;
        return [state](Values values) { return answer(state, std::move(values)); };
    }

    void answerWith(Result result) { m_state->result = std::move(result); }
    template <class Error>
    void failWith(Error error)
    {
        m_state->failure = [error] { throw error; };
    }
    // Holds every answer until release().
    void hold() { m_state->gate = Completer<bool>(); }
    void release()
    {
        if (m_state->gate)
            m_state->gate->complete(true);
    }

    const QList<Values>& calls() const { return m_state->calls; }
    const Values& lastCall() const { return m_state->calls.last(); }

private:
    static QCoro::Task<Result> answer(std::shared_ptr<State> state, Values values)
    {
        state->calls.append(std::move(values));
        if (state->gate) {
            Completer<bool> gate = *state->gate;
            co_await gate;
        }
        if (state->failure)
            state->failure();
        co_return state->result;
    }

    std::shared_ptr<State> m_state;
};

// What came back from an awaited dialog or page, once it came.
template <class T>
struct Outcome {
    bool done = false;
    std::optional<T> value;
};

template <class T>
QCoro::Task<> collectInto(Completer<T> completer, std::shared_ptr<Outcome<T>> outcome)
{
    outcome->value = co_await completer;
    outcome->done = true;
}

// Starts awaiting `completer`; the outcome fills in when the result arrives.
template <class T>
std::shared_ptr<Outcome<T>> collect(Completer<T> completer)
{
    auto outcome = std::make_shared<Outcome<T>>();
    collectInto(std::move(completer), outcome);
    return outcome;
}
