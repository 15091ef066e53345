#pragma once

#include "core/widgets/form_error_label.h"
#include "platform/ui/failure_message.h"
#include "platform/ui/route.h"
#include "platform/ui/scoped_task.h"

#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

// The last step of a save, on a dialog or a page: shows `route` as submitting, awaits the opener's
// callback through `call` (a function of no arguments returning its task) and closes the route with
// what it returned, or with true when it returns nothing. A failure of one of `Failures` shows its
// message in `failure`, any other error `fallback`; the route then stays open and stops submitting.
// Once the route is no longer shown nothing more happens here, but the call runs to its end: `call`,
// with the callback and the values it holds, is kept until then.
//
//     const auto call = [submit = m_submit, values] { return submit(values); };
//     co_await submitThenClose<PropertyFailure>(*this, call, m_formError, fallback);
//
// (Name the callable: GCC 12 destroys a lambda made inside an awaited expression twice.)
template <class... Failures, class Call>
ScopedTask<> submitThenClose(Route& route, Call call, FormErrorLabel* failure, QString fallback)
{
    using Result = typename std::invoke_result_t<Call&>::value_type;
    route.setSubmitting(true);
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<Result>) {
            co_await call();
            route.closeWith(true);
        } else {
            Result result = co_await call();
            route.closeWith(std::move(result));
        }
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    failure->setMessage(failureMessageOr<Failures...>(error, fallback));
    route.setSubmitting(false);
}
