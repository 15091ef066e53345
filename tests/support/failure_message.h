#pragma once

#include "support/await_task.h"

#include <QString>

#include <QCoro/QCoroTask>

// Runs a repository call that should fail and returns the sentence of the `Failure` it threw, or
// "(no failure)" when it succeeded. Any other error propagates and fails the test.
template <typename Failure, typename T>
QString failureMessage(QCoro::Task<T>&& task)
{
    try {
        awaitTask(std::move(task));
    } catch (const Failure& failure) {
        return failure.message();
    }
    return QStringLiteral("(no failure)");
}
