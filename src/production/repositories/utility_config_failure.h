#pragma once

#include "production/repositories/repository_failure.h"

// A failure of reading or saving a unit's utility configuration.
class UtilityConfigFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
