/*
 * Reads what the move-out page shows: a settlement that is already booked, the preview for a date,
 * and the unpaid charge lines that belong to that preview. A loader comes from of() only when the
 * tenant has a tenancy and a unit and each repository is present, so the reads use them without
 * further checks. The charge lines need a preview first, because it names the rent charges to
 * treat apart.
 */
#include "features/rent/presentation/move_out_settlement_loader.h"

#include "production/rent_accounting/tenancy_charges_loader.h"
#include "production/repositories/late_fee_repository.h"
#include "production/repositories/other_charge_repository.h"
#include "production/repositories/payment_allocation_repository.h"
#include "production/repositories/rent_charge_repository.h"
#include "production/repositories/tenancy_settlement_repository.h"
#include "production/repositories/utility_charge_repository.h"

#include <utility>

namespace {

// The reads themselves: each keeps the repositories it uses until its answer is in.

QCoro::Task<std::optional<TenancySettlement>>
readBookedSettlement(std::shared_ptr<TenancySettlementRepository> settlements, QString workspaceId, QString tenancyId)
{
    co_return co_await settlements->getSettlement(workspaceId, tenancyId);
}

QCoro::Task<SettlementPreview> readPreview(std::shared_ptr<TenancySettlementRepository> settlements,
                                           QString workspaceId, QString tenancyId, QDate moveOutDate)
{
    co_return co_await settlements->previewSettlement(workspaceId, tenancyId, moveOutDate);
}

QCoro::Task<MoveOutChargeLines> readChargeLines(MoveOutSettlementLoader::Repositories repositories, QString workspaceId,
                                                QString tenancyId, QString unitId,
                                                QSet<QString> currentCycleRentChargeIds,
                                                QSet<QString> laterRentChargeIds)
{
    // The loader is given the repositories themselves, not the shared pointers. The by-value
    // parameter in this coroutine's frame is what keeps them alive until load() has answered.
    TenancyChargesLoader loader(*repositories.rentCharges, *repositories.allocations, *repositories.utilityCharges,
                                *repositories.lateFees, *repositories.otherCharges);
    // Asks for the allocations of unadjusted late fees, the only late fees that become lines.
    TenancyCharges charges = co_await loader.load(workspaceId, tenancyId, unitId, LateFeeAllocations::unadjustedFees);
    // The charges fill the TenancyCharges base, then the members follow in declaration order. Both
    // id sets have the same type, so swapping them would still compile but mix up current and
    // later rent.
    const MoveOutChargeSources sources{std::move(charges), tenancyId, std::move(currentCycleRentChargeIds),
                                       std::move(laterRentChargeIds)};
    co_return buildMoveOutChargeLines(sources);
}

} // namespace

std::optional<MoveOutSettlementLoader> MoveOutSettlementLoader::of(QString workspaceId, const Tenant& tenant,
                                                                   Repositories repositories)
{
    const Repositories& r = repositories;
    // The optionals and pointers are all tested before anything is dereferenced or moved; r still
    // names the parameter that is moved from below.
    if (!tenant.activeTenancyId || !tenant.unitId || !r.settlements || !r.rentCharges || !r.allocations ||
        !r.utilityCharges || !r.lateFees || !r.otherCharges)
        return std::nullopt;
    return MoveOutSettlementLoader(std::move(workspaceId), *tenant.activeTenancyId, *tenant.unitId,
                                   std::move(repositories));
}

MoveOutSettlementLoader::MoveOutSettlementLoader(QString workspaceId, QString tenancyId, QString unitId,
                                                 Repositories repositories)
    : m_workspaceId(std::move(workspaceId))
    , m_tenancyId(std::move(tenancyId))
    , m_unitId(std::move(unitId))
    , m_repositories(std::move(repositories))
{
}

QCoro::Task<std::optional<TenancySettlement>> MoveOutSettlementLoader::bookedSettlement() const
{
    // Hands copies to a free coroutine instead of being one itself: a member coroutine would reach
    // its fields through this, which may be gone when it resumes.
    return readBookedSettlement(m_repositories.settlements, m_workspaceId, m_tenancyId);
}

QCoro::Task<SettlementPreview> MoveOutSettlementLoader::preview(QDate moveOutDate) const
{
    return readPreview(m_repositories.settlements, m_workspaceId, m_tenancyId, moveOutDate);
}

QCoro::Task<MoveOutChargeLines> MoveOutSettlementLoader::chargeLines(const SettlementPreview& preview) const
{
    // Both id sets are copied in the call, so the caller's preview need not outlive it.
    return readChargeLines(m_repositories, m_workspaceId, m_tenancyId, m_unitId, preview.currentCycleRentChargeIds,
                           preview.laterRentChargeIds);
}
