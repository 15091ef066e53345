#pragma once

#include "production/rent_accounting/rent_accounting_loader.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"

class SupabaseClient;

// The repositories of a signed-in client and the rent accounting's loader over them, as a page holds
// them.
struct RentAccountingReads {
    explicit RentAccountingReads(SupabaseClient& client)
        : properties(client)
        , units(client)
        , tenants(client)
        , tenancies(client)
        , rentCharges(client)
        , allocations(client)
        , payments(client)
        , loader(properties, units, tenants, tenancies, rentCharges, allocations, payments)
    {
    }
    RentAccountingReads(const RentAccountingReads&) = delete;
    RentAccountingReads& operator=(const RentAccountingReads&) = delete;

    SupabasePropertyRepository properties;
    SupabaseUnitRepository units;
    SupabaseTenantRepository tenants;
    SupabaseTenancyRepository tenancies;
    SupabaseRentChargeRepository rentCharges;
    SupabasePaymentAllocationRepository allocations;
    SupabasePaymentRepository payments;
    RentAccountingLoader loader;
};
