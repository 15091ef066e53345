#pragma once

#include "core/widgets/page_load_tracker.h"
#include "features/rent/presentation/tenant_credit_list_item.h"
#include "platform/ui/page.h"
#include "production/repositories/tenancy_repository.h"
#include "production/repositories/tenant_credit_repository.h"
#include "production/repositories/tenant_repository.h"
#include "production/repositories/unit_repository.h"
#include "production/supabase/lazy_repository.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

class LoadStateView;

// "Tenant Credits": the money the workspace owes back to tenants, active credits first, then the
// fully refunded ones, newest first in each. A credit opens its detail page; the list loads again
// when that page closes.
class TenantCreditsScreen : public Page {
    Q_OBJECT
public:
    using LoadStatus = PageLoadStatus;

    explicit TenantCreditsScreen(QString workspaceId, QWidget* parent = nullptr);

    LoadStatus status() const { return m_load.status(); }
    // The load's error, while the page shows one.
    std::optional<QString> errorText() const { return m_load.shownError(); }
    const QList<TenantCreditListItem>& activeEntries() const { return m_active; }
    const QList<TenantCreditListItem>& refundedEntries() const { return m_refunded; }

    static constexpr const char* kSignInMessage = "Sign in to see this.";
    static constexpr const char* kLoadFailedMessage = "Something went wrong loading tenant credits. Please try again.";
    static constexpr const char* kEmptyMessage = "No tenant credits are currently owed.";

private:
    ScopedTask<> load();
    ScopedTask<> openDetail(TenantCreditListItem item);
    void render();
    QWidget* buildList();

    const QString m_workspaceId;
    PageLoadTracker m_load;
    QList<TenantCreditListItem> m_active;
    QList<TenantCreditListItem> m_refunded;

    LazyRepository<TenantCreditRepository> m_credits;
    LazyRepository<TenancyRepository> m_tenancies;
    LazyRepository<TenantRepository> m_tenants;
    LazyRepository<UnitRepository> m_units;

    LoadStateView* m_body = nullptr;
};
