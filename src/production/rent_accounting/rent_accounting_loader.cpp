#include "production/rent_accounting/rent_accounting_loader.h"

#include "core/utils/settled_task.h"
#include "platform/clock/clock.h"
#include "production/rent_accounting/rent_accounting_calculator.h"
#include "production/repositories/payment_allocation_repository.h"
#include "production/repositories/payment_repository.h"
#include "production/repositories/property_repository.h"
#include "production/repositories/rent_charge_repository.h"
#include "production/repositories/tenancy_repository.h"
#include "production/repositories/tenant_repository.h"
#include "production/repositories/unit_repository.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

RentAccountingLoader::RentAccountingLoader(PropertyRepository& properties, UnitRepository& units,
                                           TenantRepository& tenants, TenancyRepository& tenancies,
                                           RentChargeRepository& rentCharges, PaymentAllocationRepository& allocations,
                                           PaymentRepository& payments)
    : m_properties(properties)
    , m_units(units)
    , m_tenants(tenants)
    , m_tenancies(tenancies)
    , m_rentCharges(rentCharges)
    , m_allocations(allocations)
    , m_payments(payments)
{
}

QCoro::Task<DashboardData> RentAccountingLoader::loadDashboardData(QString workspaceId)
{
    const QDateTime now = Clock::now();

    // Every read goes out at once. The allocations are all of the workspace's: the charges they
    // would be picked by are on their way too, and the calculator passes over those of charges it
    // is not given. Only the latest few payments can be recent ones.
    auto propertiesRead = m_properties.getProperties(workspaceId);
    auto tenantsRead = m_tenants.getTenants(workspaceId);
    auto chargesRead = m_rentCharges.getRentCharges(workspaceId);
    auto allocationsRead = m_allocations.getAllocationsForWorkspace(workspaceId);
    auto tenanciesRead = m_tenancies.getTenancies(workspaceId);
    auto paymentsRead = m_payments.getLatestPayments(workspaceId, RentAccountingCalculator::kMaxRecentPayments);
    std::exception_ptr failure;
    const QList<Property> properties = co_await settled(std::move(propertiesRead), failure);
    const QList<Tenant> tenants = co_await settled(std::move(tenantsRead), failure);
    const QList<RentCharge> charges = co_await settled(std::move(chargesRead), failure);
    const QList<PaymentAllocation> allocations = co_await settled(std::move(allocationsRead), failure);
    const QList<Tenancy> tenancies = co_await settled(std::move(tenanciesRead), failure);
    const QList<Payment> payments = co_await settled(std::move(paymentsRead), failure);
    if (failure)
        std::rethrow_exception(failure);

    int totalUnits = 0;
    int occupiedUnits = 0;
    int vacantUnits = 0;
    for (const Property& property : properties) {
        totalUnits += property.totalUnits;
        occupiedUnits += property.occupiedUnits;
        vacantUnits += property.vacantUnits;
    }

    // Summary and attention list come from one set of breakdowns: the same lists at the same now. The
    // month's figures count every tenancy active in the month; the attention list the active ones.
    const QList<TenancyRentBreakdown> breakdowns =
        RentAccountingCalculator::computeMonthBreakdowns(allocations, now, charges, tenants, tenancies);
    QList<TenancyRentBreakdown> active;
    for (const TenancyRentBreakdown& breakdown : breakdowns) {
        if (breakdown.tenant.activeTenancyId)
            active.append(breakdown);
    }

    DashboardData data;
    data.summary = RentAccountingCalculator::workspaceSummaryFrom(breakdowns, totalUnits, occupiedUnits, vacantUnits);
    data.attention = RentAccountingCalculator::needsAttentionFrom(active, now);

    data.recentPayments = RentAccountingCalculator::computeRecentPayments(payments, tenancies, tenants, now);
    co_return data;
}

QCoro::Task<PropertiesWithRent> RentAccountingLoader::loadProperties(QString workspaceId)
{
    const QDateTime now = Clock::now();

    // As for the dashboard, the properties, the workspace's allocations and the charges are read
    // side by side, and the month counts every tenancy active in it. A tenancy that ended this
    // month is placed by its unit, read on its own (archived since or not): there are few of them.
    auto propertiesRead = m_properties.getProperties(workspaceId);
    auto tenantsRead = m_tenants.getTenants(workspaceId);
    auto chargesRead = m_rentCharges.getRentCharges(workspaceId);
    auto allocationsRead = m_allocations.getAllocationsForWorkspace(workspaceId);
    auto tenanciesRead = m_tenancies.getTenancies(workspaceId);
    std::exception_ptr failure;
    PropertiesWithRent result;
    result.properties = co_await settled(std::move(propertiesRead), failure);
    const QList<Tenant> tenants = co_await settled(std::move(tenantsRead), failure);
    const QList<RentCharge> charges = co_await settled(std::move(chargesRead), failure);
    const QList<PaymentAllocation> allocations = co_await settled(std::move(allocationsRead), failure);
    const QList<Tenancy> tenancies = co_await settled(std::move(tenanciesRead), failure);
    if (failure)
        std::rethrow_exception(failure);

    const QDate today = now.date();
    const QDate monthStart(today.year(), today.month(), 1);
    QSet<QString> endedUnits;
    for (const Tenancy& tenancy : tenancies) {
        if (tenancy.state == TenancyState::ended && tenancy.endDate && *tenancy.endDate >= monthStart)
            endedUnits.insert(tenancy.unitId);
    }
    std::vector<QCoro::Task<std::optional<RentalUnit>>> unitReads;
    for (const QString& unitId : std::as_const(endedUnits))
        unitReads.push_back(m_units.getUnit(unitId));
    QHash<QString, QString> propertyOfUnit;
    for (auto& unitRead : unitReads) {
        const std::optional<RentalUnit> unit = co_await settled(std::move(unitRead), failure);
        if (unit)
            propertyOfUnit.insert(unit->id, unit->propertyId);
    }
    if (failure)
        std::rethrow_exception(failure);

    QList<QString> propertyIds;
    propertyIds.reserve(result.properties.size());
    for (const Property& property : std::as_const(result.properties))
        propertyIds.append(property.id);
    result.summaries = RentAccountingCalculator::computePropertySummaries(allocations, now, charges, propertyIds,
                                                                          tenants, tenancies, propertyOfUnit);
    co_return result;
}
