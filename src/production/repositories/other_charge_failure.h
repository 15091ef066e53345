#pragma once

#include "production/repositories/repository_failure.h"

// A failure of reading or creating other charges.
class OtherChargeFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
