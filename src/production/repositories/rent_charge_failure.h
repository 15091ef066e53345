#pragma once

#include "production/repositories/repository_failure.h"

// A failure of reading or creating rent charges, or of generating due rent.
class RentChargeFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
