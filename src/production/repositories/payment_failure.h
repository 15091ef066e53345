#pragma once

#include "production/repositories/repository_failure.h"

// A failure of reading or recording payments.
class PaymentFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
