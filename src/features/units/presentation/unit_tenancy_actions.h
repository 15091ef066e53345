#pragma once

#include "platform/ui/scoped_task.h"
#include "production/entities/rental_unit.h"
#include "production/entities/tenant.h"
#include "production/repositories/tenancy_repository.h"
#include "production/repositories/tenant_repository.h"
#include "production/supabase/lazy_repository.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class Page;

// A unit's tenancy, with the dialogs and pages it opens over the units page and in that page's scope:
// a vacant unit's tap starts a tenancy, an occupied one's shows the tenancy and can end it, or leads
// to its move-out settlement when the back end holds money to settle. Each takes the workspace the
// page has loaded (nothing happens without it) and the page's list of tenants, shared, to which the
// tenancy dialog adds the tenants it creates. Tells the page through tenanciesChanged() when a
// tenancy started, ended or was settled, or may have after an answer lost once the back end may have
// done the work.
class UnitTenancyActions : public QObject {
    Q_OBJECT
public:
    using Tenants = std::shared_ptr<QList<Tenant>>;

    explicit UnitTenancyActions(Page& page, QObject* parent = nullptr);

    TaskScope& tasks();

    ScopedTask<> tapUnit(std::optional<QString> workspaceId, RentalUnit unit, Tenants tenants);
    ScopedTask<> startTenancy(std::optional<QString> workspaceId, RentalUnit unit, Tenants tenants);
    ScopedTask<> endTenancy(std::optional<QString> workspaceId, RentalUnit unit, Tenants tenants);

Q_SIGNALS:
    void tenanciesChanged();

private:
    ScopedTask<> openMoveOutSettlement(QString workspaceId, RentalUnit unit, Tenancy tenancy, QDate moveOutDate,
                                       Tenants tenants);

    Page& m_page;
    LazyRepository<TenancyRepository> m_tenancies;
    LazyRepository<TenantRepository> m_tenants;
};
