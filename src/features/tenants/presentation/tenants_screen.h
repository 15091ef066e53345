#pragma once

#include "core/widgets/page_load_tracker.h"
#include "platform/ui/page.h"
#include "production/entities/tenant.h"
#include "production/repositories/tenant_repository.h"
#include "production/repositories/workspace_repository.h"
#include "production/supabase/lazy_repository.h"

#include <QList>

#include <optional>

class AppButton;
class AppTextField;
class EmptyActionCard;
class LoadStateView;
class RecordListBody;

// The page of the Tenants destination: the workspace's tenants, narrowed by a search text; adds,
// edits and archives a tenant in place. Loads when it starts and on "Retry".
class TenantsScreen : public Page {
    Q_OBJECT
public:
    using LoadStatus = PageLoadStatus;

    explicit TenantsScreen(QWidget* parent = nullptr);

    LoadStatus status() const { return m_load.status(); }
    QString errorText() const { return m_load.errorText(); }
    const QList<Tenant>& tenants() const { return m_tenants; }
    // The tenants matching the search text, in list order.
    QList<Tenant> filtered() const;

    AppButton* addButton() const { return m_addButton; }
    AppTextField* searchField() const { return m_search; }
    LoadStateView* loadView() const { return m_view; }
    EmptyActionCard* emptyTenants() const;
    // The list card, or the "No matching tenants." state.
    QWidget* list() const;

    ScopedTask<> load();
    ScopedTask<> addTenant();
    ScopedTask<> editTenant(Tenant tenant);
    ScopedTask<> archiveTenant(Tenant tenant);

    static constexpr const char* kSignedOutMessage = "Sign in to see your tenants.";
    static constexpr const char* kLoadFailedMessage = "Something went wrong loading your tenants. Please try again.";
    static constexpr const char* kArchiveFailedMessage = "Could not archive this tenant. Please try again.";

private:
    void showStatus();
    void showList();

    PageLoadTracker m_load;
    QList<Tenant> m_tenants;
    std::optional<QString> m_workspaceId;

    LazyRepository<TenantRepository> m_tenantRepository;
    LazyRepository<WorkspaceRepository> m_workspaceRepository;

    AppButton* m_addButton;
    LoadStateView* m_view;
    RecordListBody* m_tenantsBody;
    AppTextField* m_search;
};
