#pragma once

#include "production/repositories/repository_failure.h"

// A failure of reading or creating utility bills, or of generating due bills.
class UtilityChargeFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
