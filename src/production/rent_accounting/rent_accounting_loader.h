#pragma once

#include "features/dashboard/domain/dashboard_data.h"
#include "features/properties/domain/property_rent_summary.h"
#include "production/entities/property.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

class PaymentAllocationRepository;
class PaymentRepository;
class PropertyRepository;
class RentChargeRepository;
class TenancyRepository;
class TenantRepository;
class UnitRepository;

// The property cards' rows: the properties and their month's rent.
struct PropertiesWithRent {
    QList<Property> properties;
    PropertyRentSummaries summaries;
};

// Gathers the rows behind the dashboard and the property cards, its requests side by side, and
// hands them to RentAccountingCalculator at one moment "now", read once per load from the program's
// clock. The repositories must outlive the loader. A repository's failure passes out unchanged.
class RentAccountingLoader {
public:
    RentAccountingLoader(PropertyRepository& properties, UnitRepository& units, TenantRepository& tenants,
                         TenancyRepository& tenancies, RentChargeRepository& rentCharges,
                         PaymentAllocationRepository& allocations, PaymentRepository& payments);

    QCoro::Task<DashboardData> loadDashboardData(QString workspaceId);
    // The workspace's properties and the current month's rent of each, in their order.
    QCoro::Task<PropertiesWithRent> loadProperties(QString workspaceId);

private:
    PropertyRepository& m_properties;
    UnitRepository& m_units;
    TenantRepository& m_tenants;
    TenancyRepository& m_tenancies;
    RentChargeRepository& m_rentCharges;
    PaymentAllocationRepository& m_allocations;
    PaymentRepository& m_payments;
};
