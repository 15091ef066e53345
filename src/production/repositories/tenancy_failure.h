#pragma once

#include "production/repositories/repository_failure.h"

// A failure of reading a tenancy or of recording its start, end or planned move-out.
class TenancyFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
