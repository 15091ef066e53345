#pragma once

#include "production/entities/generation_results.h"
#include "production/entities/late_fee.h"
#include "production/entities/payment.h"
#include "production/entities/rent_charge.h"
#include "production/entities/tenancy.h"
#include "production/entities/tenant.h"
#include "production/entities/tenant_credit.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class LateFeeRepository;
class PaymentAllocationRepository;
class RentChargeRepository;
class TenancyRepository;
class TenantCreditRepository;
class TenantRepository;
class UtilityChargeRepository;

// What the rent overview reads, in its two steps: first the back end generates what has come due,
// then the charges and what was paid to them are read. Each step's requests go side by side and
// are all awaited before it returns, and the reads keep the repositories alive, so a step still
// running when its page is gone reads through repositories that still exist. The utility and
// credit repositories may be missing: their parts are then left out.
class RentOverviewReads {
public:
    RentOverviewReads(std::shared_ptr<TenantRepository> tenants, std::shared_ptr<RentChargeRepository> rentCharges,
                      std::shared_ptr<PaymentAllocationRepository> allocations,
                      std::shared_ptr<LateFeeRepository> lateFees,
                      std::shared_ptr<UtilityChargeRepository> utilityCharges,
                      std::shared_ptr<TenantCreditRepository> credits, std::shared_ptr<TenancyRepository> tenancies);

    // The results of one generation call; none when the call failed, which never stops the load.
    struct Generated {
        QList<Tenant> tenants;
        std::optional<QList<RentChargeGenerationResult>> rent;
        std::optional<QList<LateFeeGenerationResult>> lateFees;
        std::optional<QList<UtilityChargeGenerationResult>> utilities;
    };
    // The workspace's tenants, read while the back end generates the due rent charges, then the
    // late fees, then the due utility bills (each on what the one before made). A failure of the
    // tenants' read passes out unchanged.
    QCoro::Task<Generated> generateDueCharges(QString workspaceId);

    struct Ledger {
        QList<RentCharge> rentCharges;
        QList<LateFeeCharge> lateFees;
        // Every allocation of the workspace: what was paid to the rent charges and to the late fees.
        QList<PaymentAllocation> allocations;
        // None when the credits could not be read (or there is no credit repository).
        std::optional<QList<TenantCredit>> credits;
        // The workspace's tenancies, by which the month's figures count the tenancies that ended in
        // the month too.
        QList<Tenancy> tenancies;
    };
    // The charges and their allocations; the first failure among them passes out unchanged.
    QCoro::Task<Ledger> readLedger(QString workspaceId);

private:
    std::shared_ptr<TenantRepository> m_tenants;
    std::shared_ptr<RentChargeRepository> m_rentCharges;
    std::shared_ptr<PaymentAllocationRepository> m_allocations;
    std::shared_ptr<LateFeeRepository> m_lateFees;
    std::shared_ptr<UtilityChargeRepository> m_utilityCharges;
    std::shared_ptr<TenantCreditRepository> m_credits;
    std::shared_ptr<TenancyRepository> m_tenancies;
};
