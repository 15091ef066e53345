#pragma once

#include "features/dashboard/domain/dashboard_data.h"
#include "features/properties/domain/property_rent_summary.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

class PaymentAllocationRepository;
class PaymentRepository;
class PropertyRepository;
class RentChargeRepository;
class TenancyRepository;
class TenantRepository;

// Gathers the rows behind the dashboard and the property cards, its requests side by side, and
// hands them to RentAccountingCalculator at one moment "now", read once per load from the program's
// clock. The repositories must outlive the loader. A repository's failure passes out unchanged.
class RentAccountingLoader {
public:
    RentAccountingLoader(PropertyRepository& properties, TenantRepository& tenants, TenancyRepository& tenancies,
                         RentChargeRepository& rentCharges, PaymentAllocationRepository& allocations,
                         PaymentRepository& payments);

    QCoro::Task<DashboardData> loadDashboardData(QString workspaceId);
    // The current month's rent of each given property, in the given order.
    QCoro::Task<PropertyRentSummaries> loadPropertySummaries(QList<QString> propertyIds, QString workspaceId);

private:
    PropertyRepository& m_properties;
    TenantRepository& m_tenants;
    TenancyRepository& m_tenancies;
    RentChargeRepository& m_rentCharges;
    PaymentAllocationRepository& m_allocations;
    PaymentRepository& m_payments;
};
