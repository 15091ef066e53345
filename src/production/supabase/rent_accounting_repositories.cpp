#include "production/supabase/rent_accounting_repositories.h"

#include "production/repositories/payment_allocation_repository.h"
#include "production/repositories/payment_repository.h"
#include "production/repositories/rent_charge_repository.h"
#include "production/repositories/tenancy_repository.h"
#include "production/repositories/tenant_repository.h"
#include "production/repositories/unit_repository.h"
#include "production/supabase/lazy_repository.h"

struct RentAccountingRepositories::Repositories {
    LazyRepository<PropertyRepository> properties;
    LazyRepository<UnitRepository> units;
    LazyRepository<TenantRepository> tenants;
    LazyRepository<TenancyRepository> tenancies;
    LazyRepository<RentChargeRepository> rentCharges;
    LazyRepository<PaymentAllocationRepository> allocations;
    LazyRepository<PaymentRepository> payments;
};

namespace {

// A loader together with a share of the repositories it reads through.
struct HeldLoader {
    std::shared_ptr<void> repositories;
    RentAccountingLoader loader;
};

} // namespace

RentAccountingRepositories::RentAccountingRepositories()
    : m_repositories(std::make_shared<Repositories>())
{
}

RentAccountingRepositories::~RentAccountingRepositories() = default;

std::shared_ptr<PropertyRepository> RentAccountingRepositories::properties()
{
    PropertyRepository* properties = m_repositories->properties.get();
    if (!properties)
        return nullptr;
    return std::shared_ptr<PropertyRepository>(m_repositories, properties);
}

std::shared_ptr<RentAccountingLoader> RentAccountingRepositories::loader()
{
    Repositories& kept = *m_repositories;
    auto* properties = kept.properties.get();
    auto* units = kept.units.get();
    auto* tenants = kept.tenants.get();
    auto* tenancies = kept.tenancies.get();
    auto* rentCharges = kept.rentCharges.get();
    auto* allocations = kept.allocations.get();
    auto* payments = kept.payments.get();
    if (!properties || !units || !tenants || !tenancies || !rentCharges || !allocations || !payments) {
        return nullptr;
    }
    auto held = std::make_shared<HeldLoader>(
        HeldLoader{m_repositories, RentAccountingLoader(*properties, *units, *tenants, *tenancies, *rentCharges,
                                                        *allocations, *payments)});
    return std::shared_ptr<RentAccountingLoader>(held, &held->loader);
}
