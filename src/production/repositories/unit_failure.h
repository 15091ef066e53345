#pragma once

#include "production/repositories/repository_failure.h"

// A failure of reading or saving a unit.
class UnitFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
