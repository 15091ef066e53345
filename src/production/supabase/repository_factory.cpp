/*
 * Creates the repository that belongs to a contract known only by its type information at run
 * time. A compile-time list pairs the contracts with their implementations, and a fold over that
 * list compares the types and constructs the one that matches. The result travels as an untyped
 * pointer, so the caller must convert it back to exactly the contract it asked for and takes over
 * its ownership. A contract missing from the list ends in an exception.
 */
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

#include <stdexcept>
#include <string>
#include <type_traits>

namespace {

// A contract and the class of the back end that implements it.
template <typename Contract, typename Implementation>
struct Binding {
};

// Declared without a body, so that a list holding anything other than Binding entries fails to
// compile.
template <typename... Bound>
struct Bindings;

// Splits the list into two packs of equal length, so that the contract and the implementation at
// the same position belong together in the expansions below.
template <typename... Contracts, typename... Implementations>
struct Bindings<Binding<Contracts, Implementations>...> {
    // These checks cover the whole list at compile time. The void pointer below hides the types
    // from the compiler, so a wrong pairing could not be caught later. The virtual destructor is
    // needed because deleting through a contract without one is undefined behaviour.
    static_assert((std::is_base_of_v<Contracts, Implementations> && ...), "a repository implements its contract");
    static_assert((std::has_virtual_destructor_v<Contracts> && ...), "a repository is deleted through its contract");
    static_assert((std::is_constructible_v<Implementations, SupabaseClient&> && ...),
                  "a repository is made over the client");

    // The repository of the binding whose contract was asked for, as a pointer to that contract;
    // null when none is bound to it.
    static void* make(const std::type_info& contract, SupabaseClient& client)
    {
        // The fold tries the bindings in order and stops at the first match, since the assigned
        // pointer counts as true. Asked for UnitRepository, the fifteen comparisons before it fail
        // without constructing anything, the sixteenth creates a SupabaseUnitRepository, and the
        // rest are skipped. The cast to the contract comes before the conversion to void*, because
        // a base can lie at another address than the whole object.
        void* made = nullptr;
        (void)((contract == typeid(Contracts) && (made = static_cast<Contracts*>(new Implementations(client)))) || ...);
        return made;
    }
};

// Every contract with its repository: a new repository is added here, and only here.
// clang-format off
using Repositories = Bindings<
    Binding<AuthRepository, SupabaseAuthRepository>,
    Binding<BackupRepository, SupabaseBackupRepository>,
    Binding<CurrentMemberRepository, SupabaseCurrentMemberRepository>,
    Binding<LateFeeRepository, SupabaseLateFeeRepository>,
    Binding<OtherChargeRepository, SupabaseOtherChargeRepository>,
    Binding<PaymentAllocationRepository, SupabasePaymentAllocationRepository>,
    Binding<PaymentReceiptSnapshotRepository, SupabasePaymentReceiptSnapshotRepository>,
    Binding<PaymentRepository, SupabasePaymentRepository>,
    Binding<PropertyRepository, SupabasePropertyRepository>,
    Binding<RentChargeRepository, SupabaseRentChargeRepository>,
    Binding<SecurityDepositRepository, SupabaseSecurityDepositRepository>,
    Binding<TenancyRepository, SupabaseTenancyRepository>,
    Binding<TenancySettlementRepository, SupabaseTenancySettlementRepository>,
    Binding<TenantCreditRepository, SupabaseTenantCreditRepository>,
    Binding<TenantRepository, SupabaseTenantRepository>,
    Binding<UnitRepository, SupabaseUnitRepository>,
    Binding<UtilityChargeRepository, SupabaseUtilityChargeRepository>,
    Binding<UtilityConfigRepository, SupabaseUtilityConfigRepository>,
    Binding<WorkspaceRepository, SupabaseWorkspaceRepository>>;
// clang-format on

} // namespace

// The comparison is by exact type: asking for an implementation class instead of its contract
// finds nothing and throws. That is a logic_error because the list is fixed at compile time, so a
// missing entry is a programming mistake. The name in the message is implementation-defined and
// may not look like the source name.
void* repository_factory_detail::make(const std::type_info& contract, SupabaseClient& client)
{
    void* made = Repositories::make(contract, client);
    if (!made)
        throw std::logic_error(std::string("No repository of the back end implements ") + contract.name());
    return made;
}
