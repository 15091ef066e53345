#include "features/rent/presentation/tenancy_ledger_repositories.h"

#include "production/supabase/repository_factory.h"
#include "production/supabase/supabase_initializer.h"

TenancyLedgerRepositories::TenancyLedgerRepositories(SupabaseClient& client)
    : rentCharges(makeRepository<RentChargeRepository>(client))
    , payments(makeRepository<PaymentRepository>(client))
    , allocations(makeRepository<PaymentAllocationRepository>(client))
    , utilityCharges(makeRepository<UtilityChargeRepository>(client))
    , lateFees(makeRepository<LateFeeRepository>(client))
    , tenancies(makeRepository<TenancyRepository>(client))
    , otherCharges(makeRepository<OtherChargeRepository>(client))
    , receiptSnapshots(makeRepository<PaymentReceiptSnapshotRepository>(client))
    , detailsLoader(*allocations, *receiptSnapshots, *tenancies, *rentCharges, *utilityCharges, *lateFees,
                    *otherCharges)
{
}

std::shared_ptr<TenancyLedgerRepositories> TenancyLedgerRepositories::create()
{
    if (!SupabaseInitializer::isInitialized())
        return nullptr;
    return std::make_shared<TenancyLedgerRepositories>(SupabaseInitializer::client());
}

std::shared_ptr<PaymentDetailsLoader>
TenancyLedgerRepositories::sharedDetailsLoader(const std::shared_ptr<TenancyLedgerRepositories>& repositories)
{
    if (!repositories)
        return nullptr;
    return std::shared_ptr<PaymentDetailsLoader>(repositories, &repositories->detailsLoader);
}
