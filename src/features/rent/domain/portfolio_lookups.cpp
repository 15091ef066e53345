#include "features/rent/domain/portfolio_lookups.h"

#include "production/repositories/tenancy_repository.h"
#include "production/repositories/tenant_repository.h"
#include "production/repositories/unit_repository.h"

QCoro::Task<PortfolioLookups> loadPortfolioLookups(TenancyRepository& tenancies, TenantRepository& tenants,
                                                   UnitRepository& units, QString workspaceId)
{
    PortfolioLookups lookups;
    lookups.tenancies = co_await tenancies.getTenancies(workspaceId);
    for (const Tenancy& tenancy : std::as_const(lookups.tenancies))
        lookups.tenancyById.insert(tenancy.id, tenancy);
    for (const Tenant& tenant : co_await tenants.getTenants(workspaceId))
        lookups.tenantNameById.insert(tenant.id, tenant.fullName);
    for (const RentalUnit& unit : co_await units.getUnits(workspaceId))
        lookups.unitById.insert(unit.id, unit);
    co_return lookups;
}

TenancyParties tenancyParties(const PortfolioLookups& lookups, const QString& tenancyId)
{
    TenancyParties parties{QStringLiteral("Unknown tenant"), QString(), QString()};
    const auto tenancy = lookups.tenancyById.constFind(tenancyId);
    if (tenancy == lookups.tenancyById.constEnd())
        return parties;
    parties.tenantName = lookups.tenantNameById.value(tenancy->tenantId, parties.tenantName);
    const auto unit = lookups.unitById.constFind(tenancy->unitId);
    if (unit != lookups.unitById.constEnd()) {
        parties.propertyName = unit->propertyName;
        parties.unitLabel = unit->label;
    }
    return parties;
}
