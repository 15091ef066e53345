#include "support/report_repositories.h"

#include "production/supabase/repositories/supabase_late_fee_repository.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_security_deposit_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"
#include "production/supabase/repositories/supabase_workspace_repository.h"

ReportDataSource::Repositories reportRepositoriesOf(SupabaseClient& client)
{
    return {std::make_shared<SupabaseWorkspaceRepository>(client),
            std::make_shared<SupabasePropertyRepository>(client),
            std::make_shared<SupabaseUnitRepository>(client),
            std::make_shared<SupabaseTenantRepository>(client),
            std::make_shared<SupabaseTenancyRepository>(client),
            std::make_shared<SupabaseRentChargeRepository>(client),
            std::make_shared<SupabasePaymentRepository>(client),
            std::make_shared<SupabasePaymentAllocationRepository>(client),
            std::make_shared<SupabaseUtilityChargeRepository>(client),
            std::make_shared<SupabaseSecurityDepositRepository>(client),
            std::make_shared<SupabaseLateFeeRepository>(client),
            std::make_shared<SupabaseOtherChargeRepository>(client)};
}
