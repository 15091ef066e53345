#pragma once

#include "core/widgets/form_error_label.h"
#include "platform/ui/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <type_traits>

// The end of a dialog's submit, once it shows as submitting: awaits the opener's call and, while the
// dialog is still shown, closes it with what the call returned (true for a call that returns
// nothing). A `Failure` shows its message in `error`, any other error `fallback`; the dialog then
// stays open and stops submitting.
template <typename Failure, typename Result>
QCoro::Task<void> finishDialogSubmit(AppDialog* dialog, FormErrorLabel* error, QCoro::Task<Result> call,
                                     QString fallback)
{
    QPointer<AppDialog> self(dialog);
    QString failure;
    try {
        if constexpr (std::is_void_v<Result>) {
            co_await std::move(call);
            if (!self || !self->isShown())
                co_return;
            self->closeWith(true);
        } else {
            Result result = co_await std::move(call);
            if (!self || !self->isShown())
                co_return;
            self->closeWith(std::move(result));
        }
        co_return;
    } catch (const Failure& refused) {
        failure = refused.message();
    } catch (...) {
        failure = std::move(fallback);
    }
    if (!self || !self->isShown())
        co_return;
    error->setMessage(failure);
    self->setSubmitting(false);
}
