#pragma once

#include "production/repositories/repository_failure.h"

// A failure of late-fee rules, late-fee charges, waivers or late-fee generation.
class LateFeeFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
