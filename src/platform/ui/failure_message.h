#pragma once

#include "platform/diagnostics/caught_failure.h"

#include <QString>

#include <exception>

namespace failure_message_detail {
template <class First, class... Rest>
QString firstFailureMessage(const std::exception_ptr& error, const QString& fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const First& failure) {
        return failure.message();
    } catch (...) {
    }
    if constexpr (sizeof...(Rest) == 0) {
        return fallback;
    } else {
        return firstFailureMessage<Rest...>(error, fallback);
    }
}
} // namespace failure_message_detail

// The message of the failure that `error` holds when it is one of `Failures` (each with a
// message()), else `fallback`.
//
//     } catch (...) {
//         failure = failureMessageOr<RentChargeFailure, PaymentFailure>(std::current_exception(), generic);
//     }
// The failure goes to the log with the sentence shown for it.
template <class... Failures>
QString failureMessageOr(const std::exception_ptr& error, const QString& fallback)
{
    QString shown;
    if constexpr (sizeof...(Failures) == 0) {
        shown = fallback;
    } else {
        shown = failure_message_detail::firstFailureMessage<Failures...>(error, fallback);
    }
    logShownFailure(shown, error);
    return shown;
}
