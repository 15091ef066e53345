#pragma once

#include "production/repositories/repository_failure.h"

// A failure of previewing or performing a move-out settlement, or of reading its statement.
class TenancySettlementFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
