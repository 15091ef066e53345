#pragma once

#include "production/repositories/repository_failure.h"

// A failure of reading payment allocations.
class PaymentAllocationFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
