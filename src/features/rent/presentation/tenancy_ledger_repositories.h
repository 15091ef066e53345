#pragma once

#include "features/rent/domain/payment_details_loader.h"
#include "production/supabase/repositories/supabase_late_fee_repository.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"
#include "production/supabase/repositories/supabase_payment_receipt_snapshot_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"

#include <memory>

class SupabaseClient;

// The repositories of a tenancy's ledger over the shared back-end client. The page holds them
// through a shared pointer and so does each of its running requests, so a request that ends after
// the page has closed still finds them.
struct TenancyLedgerRepositories {
    explicit TenancyLedgerRepositories(SupabaseClient& client);

    // Nothing while the back-end client has not started.
    static std::shared_ptr<TenancyLedgerRepositories> create();

    // A loader of payment details over the repositories of `repositories`, which it keeps alive.
    static std::shared_ptr<PaymentDetailsLoader>
    sharedDetailsLoader(const std::shared_ptr<TenancyLedgerRepositories>& repositories);

    SupabaseRentChargeRepository rentCharges;
    SupabasePaymentRepository payments;
    SupabasePaymentAllocationRepository allocations;
    SupabaseUtilityChargeRepository utilityCharges;
    SupabaseLateFeeRepository lateFees;
    SupabaseTenancyRepository tenancies;
    SupabaseOtherChargeRepository otherCharges;
    SupabasePaymentReceiptSnapshotRepository receiptSnapshots;
    PaymentDetailsLoader detailsLoader;
};
