#pragma once

#include "production/repositories/repository_failure.h"

// A failure of sign-in, sign-up, password recovery or sign-out.
class AuthFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
