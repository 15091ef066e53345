#pragma once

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
template <class... Failures>
QString failureMessageOr(const std::exception_ptr& error, const QString& fallback)
{
    if constexpr (sizeof...(Failures) == 0) {
        return fallback;
    } else {
        return failure_message_detail::firstFailureMessage<Failures...>(error, fallback);
    }
}
