#include "features/units/presentation/units_screen.h"

#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/units/presentation/tenancy_details_dialog.h"
#include "features/units/presentation/tenancy_form_dialog.h"
#include "platform/clock/clock.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/navigator.h"
#include "production/repositories/request_key.h"
#include "production/repositories/write_outcome_watch.h"

// A unit's tenancy: starting one on a vacant unit, and showing, ending or settling an occupied one's.

namespace {

// The tenant record the move-out settlement is opened with: the tenant of this tenancy, with the
// tenancy, its unit and its agreed rent (a tenant may hold several tenancies).
Tenant tenantOfTenancy(const RentalUnit& unit, const Tenancy& tenancy, const QList<Tenant>& tenants)
{
    Tenant tenant;
    tenant.id = tenancy.tenantId;
    tenant.fullName = unit.tenantFullName.value_or(QString());
    for (const Tenant& known : tenants) {
        if (known.id == tenancy.tenantId) {
            tenant = known;
            break;
        }
    }
    tenant.activeTenancyId = tenancy.id;
    tenant.unitId = unit.id;
    tenant.unitLabel = unit.label;
    tenant.propertyId = unit.propertyId;
    tenant.propertyName = unit.propertyName;
    tenant.agreedRent = tenancy.agreedRentMinorUnits / 100;
    return tenant;
}

} // namespace

ScopedTask<> UnitsScreen::tapUnit(RentalUnit unit)
{
    if (isOccupied(unit)) {
        co_await endTenancy(unit);
    } else {
        co_await startTenancy(unit);
    }
}

ScopedTask<> UnitsScreen::startTenancy(RentalUnit unit)
{
    const std::shared_ptr<TenancyRepository> tenancies = m_tenancyRepository.shared();
    const std::shared_ptr<TenantRepository> tenants = m_tenantRepository.shared();
    if (!m_workspaceId || !tenancies || !tenants) {
        co_return;
    }
    const QString workspaceId = *m_workspaceId;
    const QString unitId = unit.id;
    // Every awaited result is made in a statement of its own: GCC 12 destroys the temporaries of an
    // awaited expression twice.
    // One key for the tenancy the dialog starts; one for each tenant it adds, made anew once that
    // tenant is stored.
    WriteOutcomeWatch outcome;
    const TenancyStartSubmit submit = outcome.watch(
        TenancyStartSubmit([tenancies, unitId, workspaceId, key = newRequestKey()](TenancyStartInput input) {
            return startTenancyWith(tenancies, unitId, workspaceId, input.startDate.date(), input.agreedRentMinorUnits,
                                    input.dueDay, input.tenantId, key);
        }));
    const NewTenantSubmit createTenant = outcome.watch(
        NewTenantSubmit([tenants, workspaceId, known = m_tenants, key = std::make_shared<QString>(newRequestKey())](
                            QString fullName, std::optional<QString> phone) {
            return createTenantWith(tenants, known, workspaceId, fullName, phone, key);
        }));
    Completer<bool> dialog = TenancyFormDialog::show(this, submit, createTenant, *m_tenants, unit);
    const std::optional<bool> started = co_await dialog;
    if (!started.value_or(false)) {
        // Left after a lost answer, the tenancy or a tenant may be stored: the list shows what is.
        if (outcome.mayHaveWritten())
            co_await load();
        co_return;
    }
    co_await load();
}

QCoro::Task<void> UnitsScreen::startTenancyWith(std::shared_ptr<TenancyRepository> tenancies, QString unitId,
                                                QString workspaceId, QDate startDate, qint64 agreedRentMinorUnits,
                                                std::optional<int> dueDay, QString tenantId, QString key)
{
    co_await tenancies->startTenancy(unitId, tenantId, startDate, agreedRentMinorUnits, dueDay, workspaceId, key);
}

QCoro::Task<Tenant> UnitsScreen::createTenantWith(std::shared_ptr<TenantRepository> tenants,
                                                  std::shared_ptr<QList<Tenant>> known, QString workspaceId,
                                                  QString fullName, std::optional<QString> phone,
                                                  std::shared_ptr<QString> key)
{
    Tenant tenant = co_await tenants->createTenant(fullName, phone, workspaceId, *key);
    *key = newRequestKey();
    // Offered again by a later tenancy dialog, even when this one is cancelled.
    known->append(tenant);
    co_return tenant;
}

ScopedTask<> UnitsScreen::endTenancy(RentalUnit unit)
{
    const std::shared_ptr<TenancyRepository> tenancies = m_tenancyRepository.shared();
    if (!unit.activeTenancyId || !m_workspaceId || !tenancies) {
        co_return;
    }
    std::optional<Tenancy> tenancy;
    try {
        tenancy = co_await tenancies->getTenancy(*unit.activeTenancyId);
    } catch (...) {
        logCaught("Reading before a tenancy action");
        // The read reports nothing: the action just ends.
        co_return;
    }
    if (!tenancy) {
        co_return;
    }
    const QString workspaceId = *m_workspaceId;
    const QString tenancyId = tenancy->id;
    WriteOutcomeWatch outcome;
    const TenancyEndSubmit submit =
        outcome.watch(TenancyEndSubmit([tenancies, workspaceId, tenancyId, outcome](QDateTime moveOut) {
            return endTenancyWith(tenancies, workspaceId, tenancyId, moveOut.date(), outcome.mayHaveWritten());
        }));
    Completer<TenancyDetailsResult> dialog = TenancyDetailsDialog::show(this, submit, *tenancy, unit);
    const std::optional<TenancyDetailsResult> result = co_await dialog;
    if (!result) {
        // Left after a lost answer, the tenancy may have ended: the list shows what is.
        if (outcome.mayHaveWritten())
            co_await load();
        co_return;
    }
    if (result->choice == TenancyDetailsResult::Choice::settle) {
        co_await openMoveOutSettlement(unit, *tenancy, result->moveOutDate);
        co_return;
    }
    co_await load();
}

QCoro::Task<std::optional<MoneyToSettle>> UnitsScreen::endTenancyWith(std::shared_ptr<TenancyRepository> tenancies,
                                                                      QString workspaceId, QString tenancyId,
                                                                      QDate endDate, bool mayHaveEnded)
{
    if (mayHaveEnded) {
        const std::optional<Tenancy> current = co_await tenancies->getTenancy(tenancyId);
        if (current && current->state == TenancyState::ended && current->endDate == endDate)
            co_return std::nullopt;
    }
    // What the back end holds decides: a tenancy with money to settle is ended by its settlement.
    const MoneyToSettle money = co_await tenancies->getMoneyToSettle(workspaceId, tenancyId, endDate);
    if (money.needsSettlement()) {
        co_return money;
    }
    co_await tenancies->endTenancy(endDate, tenancyId);
    co_return std::nullopt;
}

ScopedTask<> UnitsScreen::openMoveOutSettlement(RentalUnit unit, Tenancy tenancy, QDate moveOutDate)
{
    Navigator* nav = navigator();
    if (!nav || !m_workspaceId) {
        co_return;
    }
    auto page = std::make_unique<MoveOutSettlementScreen>(*m_workspaceId, tenantOfTenancy(unit, tenancy, *m_tenants));
    // The page starts on today; a move-out chosen on another day is settled on its own date.
    if (moveOutDate != Clock::today()) {
        page->pickMoveOutDate(moveOutDate);
    }
    Completer<bool> pushed = nav->push<bool>(std::move(page));
    const std::optional<bool> settled = co_await pushed;
    if (settled != true) {
        co_return;
    }
    co_await load();
}
