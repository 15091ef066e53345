#pragma once

#include "production/repositories/repository_failure.h"

// A failure of previewing or performing a move-out settlement, or of reading its statement.
class TenancySettlementFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;

    // The refusals of a move-out date.
    static constexpr const char* kMoveOutInFutureMessage =
        "Move-out date cannot be in the future. Settle on or after the actual move-out date.";
    static constexpr const char* kMoveOutBeforeStartMessage = "Move-out date can't be before this tenancy started.";
};
