#pragma once

#include "production/repositories/repository_failure.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace write_outcome_detail {

struct Seen {
    bool outcomeUnknown = false; // any try so far
    bool figuresChanged = false; // the last try
};

template <class Result>
QCoro::Task<Result> noted(std::shared_ptr<Seen> seen, QCoro::Task<Result> write)
{
    seen->figuresChanged = false;
    try {
        if constexpr (std::is_void_v<Result>) {
            co_await std::move(write);
        } else {
            co_return co_await std::move(write);
        }
    } catch (const RepositoryFailure& failure) {
        seen->outcomeUnknown = seen->outcomeUnknown || failure.outcomeUnknown();
        seen->figuresChanged = failure.figuresChanged();
        throw;
    }
}

} // namespace write_outcome_detail

// What the tries of a dialog's write came to, beyond the message the dialog shows:
//   * whether any of them ended with its outcome unknown (its answer was lost after the request
//     left): the page that opened the dialog reloads when the dialog is left after one, so that a
//     write the back end did is shown;
//   * whether the last one was refused because the figures it was based on changed: the dialog
//     and its page reload them.
//
//     WriteOutcomeWatch outcome;
//     const std::optional<OtherCharge> created = co_await openDialog(this, outcome.watch(submit));
//     if (created || outcome.mayHaveWritten())
//         startLoad();
class WriteOutcomeWatch {
public:
    // `submit` as it was, each of its tries watched.
    template <class Result, class... Args>
    std::function<QCoro::Task<Result>(Args...)> watch(std::function<QCoro::Task<Result>(Args...)> submit) const
    {
        return [seen = m_seen, submit = std::move(submit)](Args... args) {
            return write_outcome_detail::noted<Result>(seen, submit(std::move(args)...));
        };
    }

    bool mayHaveWritten() const { return m_seen->outcomeUnknown; }
    bool lastRefusedForChangedFigures() const { return m_seen->figuresChanged; }

private:
    std::shared_ptr<write_outcome_detail::Seen> m_seen = std::make_shared<write_outcome_detail::Seen>();
};
