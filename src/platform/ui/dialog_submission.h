#pragma once

#include "core/widgets/form_error_label.h"
#include "platform/ui/app_dialog.h"
#include "platform/ui/failure_message.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// The last step of a dialog's submit: marks the dialog as submitting, runs the opener's callback
// (`call`, returning a task) and awaits it. When it completes, the dialog closes with what it
// returned, or with true when it returns nothing. When it fails, `showFailure` gets the message of
// one of `Failures`, or `fallback` for any other error, and the dialog stops submitting. After the
// await nothing happens once the dialog is no longer shown.
//
// The arguments are taken by reference: they live in the frame of the submit coroutine that awaits
// this one. (Temporaries passed by value into an awaited coroutine are destroyed twice by GCC 12.)
template <class... Failures, class Call>
QCoro::Task<void> submitThenClose(AppDialog* dialog, const Call& call,
                                  const std::function<void(const QString&)>& showFailure,
                                  const QString& fallback)
{
    using Result = typename std::invoke_result_t<const Call&>::value_type;
    QPointer<AppDialog> self(dialog);
    dialog->setSubmitting(true);
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<Result>) {
            co_await call();
            if (self && self->isShown()) {
                self->closeWith(true);
            }
        } else {
            Result result = co_await call();
            if (self && self->isShown()) {
                self->closeWith(std::move(result));
            }
        }
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || !self->isShown()) {
        co_return;
    }
    showFailure(failureMessageOr<Failures...>(error, fallback));
    self->setSubmitting(false);
}

// A `showFailure` for submitThenClose() that shows the message in `label` while the label lives.
inline std::function<void(const QString&)> showFailureIn(FormErrorLabel* label)
{
    return [label = QPointer<FormErrorLabel>(label)](const QString& message) {
        if (label) {
            label->setMessage(message);
        }
    };
}
