#pragma once

#include "production/repositories/repository_failure.h"

// A failure of reading, saving or archiving a tenant.
class TenantFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
