#pragma once

#include "production/rent_accounting/rent_accounting_loader.h"
#include "production/supabase/lazy_repository.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"

#include <memory>

// A page's hold on the six repositories the rent accounting reads through (property, tenant,
// tenancy, rent charge, payment allocation, payment), each made on first use over the shared client
// and kept for the page's life.
class RentAccountingRepositories {
public:
    // A new loader over the kept repositories; nothing while the back-end client has not started.
    std::unique_ptr<RentAccountingLoader> loader();

    SupabasePropertyRepository* properties() { return m_properties.get(); }

private:
    LazyRepository<SupabasePropertyRepository> m_properties;
    LazyRepository<SupabaseTenantRepository> m_tenants;
    LazyRepository<SupabaseTenancyRepository> m_tenancies;
    LazyRepository<SupabaseRentChargeRepository> m_rentCharges;
    LazyRepository<SupabasePaymentAllocationRepository> m_allocations;
    LazyRepository<SupabasePaymentRepository> m_payments;
};
