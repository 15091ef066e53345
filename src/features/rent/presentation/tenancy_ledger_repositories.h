#pragma once

#include "features/rent/domain/payment_details_loader.h"
#include "production/repositories/late_fee_repository.h"
#include "production/repositories/other_charge_repository.h"
#include "production/repositories/payment_allocation_repository.h"
#include "production/repositories/payment_receipt_snapshot_repository.h"
#include "production/repositories/payment_repository.h"
#include "production/repositories/rent_charge_repository.h"
#include "production/repositories/tenancy_repository.h"
#include "production/repositories/utility_charge_repository.h"

#include <memory>

class SupabaseClient;

// The repositories of a tenancy's ledger over the shared back-end client. The page holds them
// through a shared pointer and so does each of its running requests, so a request that ends after
// the page has closed still finds them.
struct TenancyLedgerRepositories {
    explicit TenancyLedgerRepositories(SupabaseClient& client);

    // Nothing while the back-end client has not started.
    static std::shared_ptr<TenancyLedgerRepositories> create();

    // A loader of payment details over the repositories of `repositories`, which it keeps alive;
    // nothing without them.
    static std::shared_ptr<PaymentDetailsLoader>
    sharedDetailsLoader(const std::shared_ptr<TenancyLedgerRepositories>& repositories);

    const std::unique_ptr<RentChargeRepository> rentCharges;
    const std::unique_ptr<PaymentRepository> payments;
    const std::unique_ptr<PaymentAllocationRepository> allocations;
    const std::unique_ptr<UtilityChargeRepository> utilityCharges;
    const std::unique_ptr<LateFeeRepository> lateFees;
    const std::unique_ptr<TenancyRepository> tenancies;
    const std::unique_ptr<OtherChargeRepository> otherCharges;
    const std::unique_ptr<PaymentReceiptSnapshotRepository> receiptSnapshots;
    PaymentDetailsLoader detailsLoader;
};
