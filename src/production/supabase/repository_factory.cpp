#include "production/supabase/repository_factory.h"

#include "production/supabase/repositories/supabase_auth_repository.h"
#include "production/supabase/repositories/supabase_backup_repository.h"
#include "production/supabase/repositories/supabase_current_member_repository.h"
#include "production/supabase/repositories/supabase_late_fee_repository.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"
#include "production/supabase/repositories/supabase_payment_receipt_snapshot_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_security_deposit_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenancy_settlement_repository.h"
#include "production/supabase/repositories/supabase_tenant_credit_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"
#include "production/supabase/repositories/supabase_utility_config_repository.h"
#include "production/supabase/repositories/supabase_workspace_repository.h"

template <>
std::unique_ptr<AuthRepository> makeRepository<AuthRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabaseAuthRepository>(client);
}

template <>
std::unique_ptr<BackupRepository> makeRepository<BackupRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabaseBackupRepository>(client);
}

template <>
std::unique_ptr<CurrentMemberRepository> makeRepository<CurrentMemberRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabaseCurrentMemberRepository>(client);
}

template <>
std::unique_ptr<LateFeeRepository> makeRepository<LateFeeRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabaseLateFeeRepository>(client);
}

template <>
std::unique_ptr<OtherChargeRepository> makeRepository<OtherChargeRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabaseOtherChargeRepository>(client);
}

template <>
std::unique_ptr<PaymentAllocationRepository> makeRepository<PaymentAllocationRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabasePaymentAllocationRepository>(client);
}

template <>
std::unique_ptr<PaymentReceiptSnapshotRepository>
makeRepository<PaymentReceiptSnapshotRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabasePaymentReceiptSnapshotRepository>(client);
}

template <>
std::unique_ptr<PaymentRepository> makeRepository<PaymentRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabasePaymentRepository>(client);
}

template <>
std::unique_ptr<PropertyRepository> makeRepository<PropertyRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabasePropertyRepository>(client);
}

template <>
std::unique_ptr<RentChargeRepository> makeRepository<RentChargeRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabaseRentChargeRepository>(client);
}

template <>
std::unique_ptr<SecurityDepositRepository> makeRepository<SecurityDepositRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabaseSecurityDepositRepository>(client);
}

template <>
std::unique_ptr<TenancyRepository> makeRepository<TenancyRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabaseTenancyRepository>(client);
}

template <>
std::unique_ptr<TenancySettlementRepository> makeRepository<TenancySettlementRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabaseTenancySettlementRepository>(client);
}

template <>
std::unique_ptr<TenantCreditRepository> makeRepository<TenantCreditRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabaseTenantCreditRepository>(client);
}

template <>
std::unique_ptr<TenantRepository> makeRepository<TenantRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabaseTenantRepository>(client);
}

template <>
std::unique_ptr<UnitRepository> makeRepository<UnitRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabaseUnitRepository>(client);
}

template <>
std::unique_ptr<UtilityChargeRepository> makeRepository<UtilityChargeRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabaseUtilityChargeRepository>(client);
}

template <>
std::unique_ptr<UtilityConfigRepository> makeRepository<UtilityConfigRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabaseUtilityConfigRepository>(client);
}

template <>
std::unique_ptr<WorkspaceRepository> makeRepository<WorkspaceRepository>(SupabaseClient& client)
{
    return std::make_unique<SupabaseWorkspaceRepository>(client);
}
