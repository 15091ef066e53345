#pragma once

#include "production/repositories/repository_failure.h"

// A failure of reading tenant credits or refunding one.
class TenantCreditFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
