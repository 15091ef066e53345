#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

// What a dialog's or page's submit callback gave: the saved record, or the sentence to show.
template <class T> struct SubmitOutcome {
    std::optional<T> saved;
    QString failure;
};

// Runs the opener's submit callback and turns what it throws into the sentence to show: the
// message of `Failure` (the repository's failure type), `genericFailure` for anything else.
//
//     const SubmitOutcome<Bill> outcome = co_await awaitSubmit<BillFailure>(m_onSubmit, values, kGeneric);
//     if (!self || !self->isShown()) co_return;
template <class Failure, class T, class Values>
QCoro::Task<SubmitOutcome<T>> awaitSubmit(std::function<QCoro::Task<T>(Values)> submit, Values values,
                                          QString genericFailure) {
    SubmitOutcome<T> outcome;
    try {
        outcome.saved = co_await submit(std::move(values));
    } catch (const Failure& failure) {
        outcome.failure = failure.message();
    } catch (...) {
        outcome.failure = std::move(genericFailure);
    }
    co_return outcome;
}
