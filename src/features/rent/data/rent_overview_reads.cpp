#include "features/rent/data/rent_overview_reads.h"

#include "core/utils/settled_task.h"
#include "platform/diagnostics/caught_failure.h"
#include "production/repositories/late_fee_repository.h"
#include "production/repositories/payment_allocation_repository.h"
#include "production/repositories/rent_charge_repository.h"
#include "production/repositories/tenancy_repository.h"
#include "production/repositories/tenant_credit_repository.h"
#include "production/repositories/tenant_repository.h"
#include "production/repositories/utility_charge_repository.h"

#include <exception>
#include <utility>

namespace {

// The results of a generation call, or none when it failed.
template <typename Result>
QCoro::Task<std::optional<QList<Result>>> unlessFailed(QCoro::Task<QList<Result>> call)
{
    try {
        co_return co_await std::move(call);
    } catch (...) {
        logCaught("Reading the rent overview");
        co_return std::nullopt;
    }
}

} // namespace

RentOverviewReads::RentOverviewReads(std::shared_ptr<TenantRepository> tenants,
                                     std::shared_ptr<RentChargeRepository> rentCharges,
                                     std::shared_ptr<PaymentAllocationRepository> allocations,
                                     std::shared_ptr<LateFeeRepository> lateFees,
                                     std::shared_ptr<UtilityChargeRepository> utilityCharges,
                                     std::shared_ptr<TenantCreditRepository> credits,
                                     std::shared_ptr<TenancyRepository> tenancies)
    : m_tenants(std::move(tenants))
    , m_rentCharges(std::move(rentCharges))
    , m_allocations(std::move(allocations))
    , m_lateFees(std::move(lateFees))
    , m_utilityCharges(std::move(utilityCharges))
    , m_credits(std::move(credits))
    , m_tenancies(std::move(tenancies))
{
}

QCoro::Task<RentOverviewReads::Generated> RentOverviewReads::generateDueCharges(QString workspaceId)
{
    // The generation does not change the tenants, so they are read meanwhile.
    auto tenantsRead = m_tenants->getTenants(workspaceId);
    Generated generated;
    generated.rent = co_await unlessFailed(m_rentCharges->generateDueCharges(workspaceId));
    generated.lateFees = co_await unlessFailed(m_lateFees->generateLateFees(workspaceId));
    if (m_utilityCharges)
        generated.utilities = co_await unlessFailed(m_utilityCharges->generateDueCharges(workspaceId));
    generated.tenants = co_await std::move(tenantsRead);
    co_return generated;
}

QCoro::Task<RentOverviewReads::Ledger> RentOverviewReads::readLedger(QString workspaceId)
{
    auto chargesRead = m_rentCharges->getRentCharges(workspaceId);
    auto feesRead = m_lateFees->getCharges(workspaceId);
    auto allocationsRead = m_allocations->getAllocationsForWorkspace(workspaceId);
    std::optional<QCoro::Task<std::optional<QList<TenantCredit>>>> creditsRead;
    if (m_credits)
        creditsRead.emplace(unlessFailed(m_credits->getCreditsForWorkspace(workspaceId)));
    auto tenanciesRead = m_tenancies->getTenancies(workspaceId);
    std::exception_ptr failure;
    Ledger ledger;
    ledger.rentCharges = co_await settled(std::move(chargesRead), failure);
    ledger.lateFees = co_await settled(std::move(feesRead), failure);
    ledger.allocations = co_await settled(std::move(allocationsRead), failure);
    ledger.tenancies = co_await settled(std::move(tenanciesRead), failure);
    if (creditsRead)
        ledger.credits = co_await std::move(*creditsRead);
    if (failure)
        std::rethrow_exception(failure);
    co_return ledger;
}
