#pragma once

#include "production/repositories/repository_failure.h"

// A failure of a security deposit or its transactions.
class SecurityDepositFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
