#pragma once

#include "core/widgets/form_error_label.h"
#include "platform/ui/failure_message.h"
#include "platform/ui/route.h"
#include "platform/ui/scoped_task.h"

#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

// The one way a dialog or a page saves: work of the route (a ScopedTask) that shows `route` as
// submitting, awaits the opener's callback through `call` (a function of no arguments returning its
// task) and hands what it returned to `saved` (nothing, for a call that returns nothing). A failure of
// one of `Failures` shows its message in `failure`, any other error `fallback`; the route then stays
// open and stops submitting. Once the route is no longer shown nothing more happens here, but the
// call runs to its end: `call`, with the callback and the values it holds, is kept until then.
//
//     const auto call = [submit = m_submit, values] { return submit(values); };
//     co_await submitThen<TenancyFailure>(*this, call, m_formError, fallback, [this](Answer answer) { ... });
//
// (Name the callable: GCC 12 destroys a lambda made inside an awaited expression twice.)
template <class... Failures, class Call, class Saved>
ScopedTask<> submitThen(Route& route, Call call, FormErrorLabel* failure, QString fallback, Saved saved)
{
    using Result = typename std::invoke_result_t<Call&>::value_type;
    route.setSubmitting(true);
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<Result>) {
            co_await call();
            saved();
        } else {
            Result result = co_await call();
            saved(std::move(result));
        }
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    failure->setMessage(failureMessageOr<Failures...>(error, fallback));
    route.setSubmitting(false);
}

// The usual end of a save: as submitThen(), closing the route with what the call returned, or with
// true when it returns nothing.
//
//     const auto call = [submit = m_submit, values] { return submit(values); };
//     co_await submitThenClose<PropertyFailure>(*this, call, m_formError, fallback);
template <class... Failures, class Call>
ScopedTask<> submitThenClose(Route& route, Call call, FormErrorLabel* failure, QString fallback)
{
    using Result = typename std::invoke_result_t<Call&>::value_type;
    if constexpr (std::is_void_v<Result>) {
        return submitThen<Failures...>(route, std::move(call), failure, std::move(fallback),
                                       [&route] { route.closeWith(true); });
    } else {
        return submitThen<Failures...>(route, std::move(call), failure, std::move(fallback),
                                       [&route](Result result) { route.closeWith(std::move(result)); });
    }
}
