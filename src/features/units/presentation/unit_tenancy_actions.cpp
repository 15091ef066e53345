#include "features/units/presentation/unit_tenancy_actions.h"

#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/units/presentation/tenancy_details_dialog.h"
#include "features/units/presentation/tenancy_form_dialog.h"
#include "platform/clock/clock.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "production/repositories/request_key.h"
#include "production/repositories/write_outcome_watch.h"

namespace {

// The calls the dialogs make keep what they use until their answer has come back.

QCoro::Task<void> startTenancyWith(std::shared_ptr<TenancyRepository> tenancies, QString unitId, QString workspaceId,
                                   QDate startDate, qint64 agreedRentMinorUnits, std::optional<int> dueDay,
                                   QString tenantId, QString key)
{
    co_await tenancies->startTenancy(unitId, tenantId, startDate, agreedRentMinorUnits, dueDay, workspaceId, key);
}

// Adds the new tenant to `known`, the page's list of tenants; stored, `key` is made anew for the next
// tenant.
QCoro::Task<Tenant> createTenantWith(std::shared_ptr<TenantRepository> tenants, std::shared_ptr<QList<Tenant>> known,
                                     QString workspaceId, QString fullName, std::optional<QString> phone,
                                     std::shared_ptr<QString> key)
{
    Tenant tenant = co_await tenants->createTenant(fullName, phone, workspaceId, *key);
    *key = newRequestKey();
    // Offered again by a later tenancy dialog, even when this one is cancelled.
    known->append(tenant);
    co_return tenant;
}

// Ends the tenancy unless the back end holds money to settle; that money, or nothing once ended.
// After an earlier try whose answer was lost (`mayHaveEnded`), a tenancy that try ended on the same
// day is ended already.
QCoro::Task<std::optional<MoneyToSettle>> endTenancyWith(std::shared_ptr<TenancyRepository> tenancies,
                                                         QString workspaceId, QString tenancyId, QDate endDate,
                                                         bool mayHaveEnded)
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

UnitTenancyActions::UnitTenancyActions(Page& page, QObject* parent)
    : QObject(parent)
    , m_page(page)
{
}

TaskScope& UnitTenancyActions::tasks()
{
    return m_page.tasks();
}

ScopedTask<> UnitTenancyActions::tapUnit(std::optional<QString> workspaceId, RentalUnit unit, Tenants tenants)
{
    if (unit.occupancy == UnitOccupancyStatus::occupied) {
        co_await endTenancy(std::move(workspaceId), std::move(unit), std::move(tenants));
    } else {
        co_await startTenancy(std::move(workspaceId), std::move(unit), std::move(tenants));
    }
}

ScopedTask<> UnitTenancyActions::startTenancy(std::optional<QString> workspaceId, RentalUnit unit, Tenants known)
{
    const std::shared_ptr<TenancyRepository> tenancies = m_tenancies.shared();
    const std::shared_ptr<TenantRepository> tenants = m_tenants.shared();
    if (!workspaceId || !tenancies || !tenants) {
        co_return;
    }
    const QString workspace = *workspaceId;
    const QString unitId = unit.id;
    // Every awaited result is made in a statement of its own: GCC 12 destroys the temporaries of an
    // awaited expression twice.
    // One key for the tenancy the dialog starts; one for each tenant it adds, made anew once that
    // tenant is stored.
    WriteOutcomeWatch outcome;
    const TenancyStartSubmit submit = outcome.watch(
        TenancyStartSubmit([tenancies, unitId, workspace, key = newRequestKey()](TenancyStartInput input) {
            return startTenancyWith(tenancies, unitId, workspace, input.startDate.date(), input.agreedRentMinorUnits,
                                    input.dueDay, input.tenantId, key);
        }));
    const NewTenantSubmit createTenant =
        outcome.watch(NewTenantSubmit([tenants, workspace, known, key = std::make_shared<QString>(newRequestKey())](
                                          QString fullName, std::optional<QString> phone) {
            return createTenantWith(tenants, known, workspace, fullName, phone, key);
        }));
    Completer<bool> dialog = TenancyFormDialog::show(&m_page, submit, createTenant, *known, unit);
    const std::optional<bool> started = co_await dialog;
    if (!started.value_or(false)) {
        // Left after a lost answer, the tenancy or a tenant may be stored: the list shows what is.
        if (outcome.mayHaveWritten())
            Q_EMIT tenanciesChanged();
        co_return;
    }
    Q_EMIT tenanciesChanged();
}

ScopedTask<> UnitTenancyActions::endTenancy(std::optional<QString> workspaceId, RentalUnit unit, Tenants tenants)
{
    const std::shared_ptr<TenancyRepository> tenancies = m_tenancies.shared();
    if (!unit.activeTenancyId || !workspaceId || !tenancies) {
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
    const QString workspace = *workspaceId;
    const QString tenancyId = tenancy->id;
    WriteOutcomeWatch outcome;
    const TenancyEndSubmit submit =
        outcome.watch(TenancyEndSubmit([tenancies, workspace, tenancyId, outcome](QDateTime moveOut) {
            return endTenancyWith(tenancies, workspace, tenancyId, moveOut.date(), outcome.mayHaveWritten());
        }));
    Completer<TenancyDetailsResult> dialog = TenancyDetailsDialog::show(&m_page, submit, *tenancy, unit);
    const std::optional<TenancyDetailsResult> result = co_await dialog;
    if (!result) {
        // Left after a lost answer, the tenancy may have ended: the list shows what is.
        if (outcome.mayHaveWritten())
            Q_EMIT tenanciesChanged();
        co_return;
    }
    if (result->choice == TenancyDetailsResult::Choice::settle) {
        co_await openMoveOutSettlement(workspace, unit, *tenancy, result->moveOutDate, tenants);
        co_return;
    }
    Q_EMIT tenanciesChanged();
}

ScopedTask<> UnitTenancyActions::openMoveOutSettlement(QString workspaceId, RentalUnit unit, Tenancy tenancy,
                                                       QDate moveOutDate, Tenants tenants)
{
    Navigator* nav = m_page.navigator();
    if (!nav) {
        co_return;
    }
    auto page = std::make_unique<MoveOutSettlementScreen>(workspaceId, tenantOfTenancy(unit, tenancy, *tenants));
    // The page starts on today; a move-out chosen on another day is settled on its own date.
    if (moveOutDate != Clock::today()) {
        page->pickMoveOutDate(moveOutDate);
    }
    Completer<bool> pushed = nav->push<bool>(std::move(page));
    const std::optional<bool> settled = co_await pushed;
    if (settled != true) {
        co_return;
    }
    Q_EMIT tenanciesChanged();
}
