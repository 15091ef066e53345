#pragma once

#include "production/repositories/repository_failure.h"

// A failure of reading or saving a property.
class PropertyFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;

    // A property with an occupied unit is not archived: the properties page says so from its own
    // list, and the back end refuses it whatever the page showed.
    static constexpr const char* kOccupiedUnitsMessage =
        "This property has occupied units. End their tenancies before archiving.";
};
