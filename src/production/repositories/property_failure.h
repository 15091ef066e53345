#pragma once

#include "production/repositories/repository_failure.h"

// A failure of reading or saving a property.
class PropertyFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
