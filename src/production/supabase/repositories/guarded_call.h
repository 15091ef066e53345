#pragma once

#include "platform/supabase/backend_error.h"
#include "platform/supabase/connection_error.h"
#include "production/repositories/repository_failure.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <type_traits>
#include <utility>

namespace guarded_detail {

inline QString causeOf(const BackendError& error)
{
    return error.code() + QStringLiteral(": ") + error.message();
}

template <class Error>
QString causeOf(const Error& error)
{
    return QString::fromUtf8(error.what());
}

enum class Kind { read, write };

// A gateway in front of the back end answers 502, 503 or 504 when its upstream was slow or broke
// off, which may be after the back end did the work: for a write, as good as an answer lost.
inline bool isGatewayAnswer(const BackendError& error)
{
    return error.httpStatus() == 502 || error.httpStatus() == 503 || error.httpStatus() == 504;
}
template <class Error>
bool isGatewayAnswer(const Error&)
{
    return false;
}

// What a repository's mapping says of a back-end error: its sentence, and whether it refuses a
// write because the figures it was based on changed. A mapping may give the sentence alone.
inline std::pair<QString, RepositoryFailure::Kind> refusalOf(QString sentence)
{
    return {std::move(sentence), RepositoryFailure::Kind::refused};
}
inline std::pair<QString, RepositoryFailure::Kind> refusalOf(std::pair<QString, RepositoryFailure::Kind> refusal)
{
    return refusal;
}

// The failure of a write that may have been done after all, made from the error it ended with.
template <typename Failure, typename Error>
Failure outcomeUnknownOf(const Error& error)
{
    return Failure(QString::fromUtf8(RepositoryFailure::kAnswerLostMessage), causeOf(error),
                   RepositoryFailure::Kind::outcomeUnknown);
}

template <typename Failure, typename Error, Kind kind, typename Mapping, typename T>
QCoro::Task<T> run(Mapping mapping, QCoro::Task<T> task)
{
    static_assert(std::is_base_of_v<RepositoryFailure, Failure>, "a repository failure type");
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            co_return co_await std::move(task);
        }
    } catch (const Error& error) {
        if (kind == Kind::write && isGatewayAnswer(error))
            throw outcomeUnknownOf<Failure>(error);
        auto [sentence, refusal] = refusalOf(mapping(error));
        throw Failure(std::move(sentence), causeOf(error), refusal);
    } catch (const ConnectionError& error) {
        if (kind == Kind::write && error.mayHaveArrived())
            throw outcomeUnknownOf<Failure>(error);
        throw Failure(QString::fromLatin1(RepositoryFailure::kNoConnectionMessage), causeOf(error));
    }
}

} // namespace guarded_detail

// The guarded block every back-end repository runs its request and the mapping of its rows in:
//   co_return co_await guarded<TenancyFailure>(&tenancyFailureMessage, fetchTenancy(id));
// An error answer of the back end (`Error`, BackendError unless told otherwise) becomes `Failure`
// with the sentence `mapping` chooses for it; a lost connection becomes `Failure` with the
// no-connection sentence; everything else (failures thrown inside, state errors, row-mapper errors)
// passes on unchanged. The failure keeps the error it was made from as its cause.
template <typename Failure, typename Error = BackendError, typename Mapping, typename T>
QCoro::Task<T> guarded(Mapping mapping, QCoro::Task<T> task)
{
    return guarded_detail::run<Failure, Error, guarded_detail::Kind::read>(std::move(mapping), std::move(task));
}

// The same for a write (an insert, an update or a booking function): a connection that broke after
// the request may have left, or a gateway's 502, 503 or 504, gives the answer-lost sentence and a
// failure whose outcome is unknown, for the write may have been done; it is sent again with the
// same key.
template <typename Failure, typename Error = BackendError, typename Mapping, typename T>
QCoro::Task<T> guardedWrite(Mapping mapping, QCoro::Task<T> task)
{
    return guarded_detail::run<Failure, Error, guarded_detail::Kind::write>(std::move(mapping), std::move(task));
}

// A write of a repository whose errors otherwise pass on unchanged (the workspace's): when the
// write may have been done (its answer lost after the request left, or a gateway's 502, 503 or 504
// in the back end's place), a RepositoryFailure with the answer-lost sentence and an unknown
// outcome; every other error passes on unchanged.
template <typename T>
QCoro::Task<T> unknownOutcomeTold(QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            co_return co_await std::move(task);
        }
    } catch (const BackendError& error) {
        if (!guarded_detail::isGatewayAnswer(error))
            throw;
        throw guarded_detail::outcomeUnknownOf<RepositoryFailure>(error);
    } catch (const ConnectionError& error) {
        if (!error.mayHaveArrived())
            throw;
        throw guarded_detail::outcomeUnknownOf<RepositoryFailure>(error);
    }
}
