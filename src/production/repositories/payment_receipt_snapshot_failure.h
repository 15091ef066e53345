#pragma once

#include "production/repositories/repository_failure.h"

// A failure of reading a payment's receipt record.
class PaymentReceiptSnapshotFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};
