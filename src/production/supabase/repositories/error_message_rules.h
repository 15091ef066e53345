#pragma once

#include "core/utils/number_input.h"
#include "production/repositories/repository_failure.h"

#include <QString>

#include <array>
#include <span>
#include <utility>

class BackendError;

// One row of a repository's table from back-end errors to sentences: the error code, compared
// exactly, and up to two fragments that must all occur in the message (case-sensitive); a row
// without fragments matches any message of its code. A repository keeps its rows in the order
// they are tested; the first match wins. `figuresChanged` marks a refusal of a write because what
// the page showed is out of date (RepositoryFailure::Kind::figuresChanged).
struct ErrorMessageRule {
    const char* code;
    std::array<const char*, 2> fragments;
    const char* sentence;
    bool figuresChanged = false;
};

// An amount beyond the bound the back end keeps every amount within (its `*_bound_chk` checks):
// each repository that writes amounts tests it before its other failed checks.
inline constexpr ErrorMessageRule kAmountBoundRule{"23514", {"_bound_chk", nullptr}, kAmountTooLargeMessage};

// The sentence of the first rule that matches `error`, else `fallback`.
QString chooseErrorMessage(const BackendError& error, std::span<const ErrorMessageRule> rules, const char* fallback);
// The same, with what the refusal means for a write (the mapping of a guarded write).
std::pair<QString, RepositoryFailure::Kind>
chooseRefusal(const BackendError& error, std::span<const ErrorMessageRule> rules, const char* fallback);
