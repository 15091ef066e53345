#pragma once

#include "core/widgets/form_error_label.h"
#include "platform/ui/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

// The end of a dialog's submit, once the dialog is submitting and its opener's callback is running
// as `call`: closes the dialog with what the call gives (true for a call that gives nothing). A
// `Failure` raised by the call shows its message in `error`, any other error shows `fallback`; the
// dialog then stays open with submitting off again. Once the dialog is no longer shown nothing more
// happens.
//
//     setSubmitting(true);
//     co_await submitAndClose<UnitFailure>(this, m_onSubmit(input), m_formError, fallbackSentence);
template <class Failure, class T>
QCoro::Task<void> submitAndClose(AppDialog* dialog, QCoro::Task<T> call, FormErrorLabel* error, QString fallback)
{
    QPointer<AppDialog> self(dialog);
    QPointer<FormErrorLabel> errorLabel(error);
    QString message;
    bool done = false;
    // Declared here, not inside the try block: results held across an await in a nested scope are
    // not reliably destroyed once by GCC 12's coroutines.
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            result = true;
        } else {
            result = co_await std::move(call);
        }
        done = true;
    } catch (const Failure& failure) {
        message = failure.message();
    } catch (...) {
        message = fallback;
    }
    if (done) {
        if (self && self->isShown()) {
            if constexpr (std::is_void_v<T>) {
                self->closeWith(true);
            } else {
                self->closeWith(std::move(*result));
            }
        }
        co_return;
    }
    if (!self || !self->isShown()) {
        co_return;
    }
    if (errorLabel) {
        errorLabel->setMessage(message);
    }
    self->setSubmitting(false);
}
