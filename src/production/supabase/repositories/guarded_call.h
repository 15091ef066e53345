#pragma once

#include "platform/supabase/backend_error.h"
#include "platform/supabase/connection_error.h"
#include "production/repositories/repository_failure.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <type_traits>
#include <utility>

// The guarded block every back-end repository runs its request and the mapping of its rows in:
//   co_return co_await guarded<TenancyFailure>(&tenancyFailureMessage, fetchTenancy(id));
// An error answer of the back end (`Error`, BackendError unless told otherwise) becomes `Failure`
// with the sentence `mapping` chooses for it; a lost connection becomes `Failure` with the
// no-connection sentence; everything else (failures thrown inside, state errors, row-mapper errors)
// passes on unchanged.
template <typename Failure, typename Error = BackendError, typename Mapping, typename T>
QCoro::Task<T> guarded(Mapping mapping, QCoro::Task<T> task)
{
    static_assert(std::is_base_of_v<RepositoryFailure, Failure>, "a repository failure type");
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            co_return co_await std::move(task);
        }
    } catch (const Error& error) {
        throw Failure(mapping(error));
    } catch (const ConnectionError&) {
        throw Failure(QString::fromLatin1(RepositoryFailure::kNoConnectionMessage));
    }
}
