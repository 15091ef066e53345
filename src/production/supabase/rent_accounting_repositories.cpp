#include "production/supabase/rent_accounting_repositories.h"

std::unique_ptr<RentAccountingLoader> RentAccountingRepositories::loader() {
    auto* properties = m_properties.get();
    auto* tenants = m_tenants.get();
    auto* tenancies = m_tenancies.get();
    auto* rentCharges = m_rentCharges.get();
    auto* allocations = m_allocations.get();
    auto* payments = m_payments.get();
    if (!properties || !tenants || !tenancies || !rentCharges || !allocations || !payments) {
        return nullptr;
    }
    return std::make_unique<RentAccountingLoader>(*properties, *tenants, *tenancies, *rentCharges,
                                                  *allocations, *payments);
}
