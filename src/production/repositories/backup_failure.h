#pragma once

#include "production/repositories/repository_failure.h"

// A failure of obtaining a workspace's full account backup.
class BackupFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
