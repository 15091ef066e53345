#include "features/rent/presentation/tenancy_ledger_repositories.h"

#include "production/supabase/supabase_initializer.h"

TenancyLedgerRepositories::TenancyLedgerRepositories(SupabaseClient& client)
    : rentCharges(client)
    , payments(client)
    , allocations(client)
    , utilityCharges(client)
    , lateFees(client)
    , tenancies(client)
    , otherCharges(client)
    , receiptSnapshots(client)
    , detailsLoader(allocations, receiptSnapshots, tenancies, rentCharges, utilityCharges, lateFees, otherCharges)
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
