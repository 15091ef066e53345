#pragma once

#include "production/repositories/repository_failure.h"

// A failure of reading or saving a unit.
class UnitFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;

    // A unit with an active tenancy is not archived: the units page says so from its own list, and
    // the back end refuses it whatever the page showed.
    static constexpr const char* kActiveTenancyMessage = "This unit has an active tenancy. End it before archiving.";
};
