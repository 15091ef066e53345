#pragma once

#include "core/widgets/page_load_tracker.h"
#include "features/rent/domain/tenancy_rent_breakdown.h"
#include "features/rent/presentation/rent_overview_filter.h"
#include "platform/ui/page.h"
#include "production/repositories/late_fee_repository.h"
#include "production/repositories/payment_allocation_repository.h"
#include "production/repositories/rent_charge_repository.h"
#include "production/repositories/tenancy_repository.h"
#include "production/repositories/tenant_credit_repository.h"
#include "production/repositories/tenant_repository.h"
#include "production/repositories/utility_charge_repository.h"
#include "production/repositories/workspace_repository.h"
#include "production/supabase/lazy_repository.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class AppFilterChip;
class AppTextField;
class LoadStateView;
class QLabel;
class QVBoxLayout;
class RentKpiCard;
class TenantCreditsButton;
class TextButton;
class VirtualRowList;

// The Rent destination: each load asks the back end to generate what has fallen due for the
// workspace (rent, late fees, utilities; failed tenancies are counted in banners), then shows the
// month's collection figures and one row per tenant with an active tenancy, filtered by status and
// a search text. A row opens that tenancy's rent page; two buttons open the tenant credits and the
// closed tenancies that still owe money.
class RentScreen : public Page {
    Q_OBJECT
public:
    using LoadStatus = PageLoadStatus;

    // The pages the overview opens. An empty one leaves its control doing nothing.
    struct Pages {
        std::function<std::unique_ptr<Page>(const QString& workspaceId, const Tenant& tenant)> tenancyRent;
        std::function<std::unique_ptr<Page>(const QString& workspaceId)> tenantCredits;
        std::function<std::unique_ptr<Page>(const QString& workspaceId)> closedTenanciesWithBalance;

        // The program's own pages.
        static Pages standard();
    };

    explicit RentScreen(Pages pages = Pages::standard(), QWidget* parent = nullptr);
    ~RentScreen() override;

    // Reloads everything (the page starts a load when created).
    ScopedTask<> load();

    LoadStatus loadStatus() const { return m_load.status(); }
    // Loads started since the page was created.
    int loadCount() const { return m_load.readCount(); }
    QString errorText() const { return m_load.errorText(); }
    std::optional<QString> workspaceId() const { return m_workspaceId; }
    QList<TenancyRentBreakdown> breakdowns() const;
    // The breakdowns the list shows.
    QList<TenancyRentBreakdown> filtered() const;
    // The banners shown, rent first.
    QStringList bannerTexts() const;
    int activeCredits() const;

    void setStatusFilter(RentStatusFilter filter);
    RentStatusFilter statusFilter() const { return m_filter; }

    AppTextField* searchField() const { return m_search; }
    AppFilterChip* filterChip(RentStatusFilter filter) const;
    // The figures in their order: expected, collected, pending, overdue, late fees.
    RentKpiCard* kpiCard(int index) const { return m_kpis.at(static_cast<std::size_t>(index)); }
    TenantCreditsButton* tenantCreditsButton() const { return m_creditsButton; }
    TextButton* closedTenanciesButton() const { return m_closed; }
    LoadStateView* body() const { return m_body; }
    QWidget* loadedArea() const { return m_loadedArea; }

    // What a row, "Tenant Credits" and "Closed tenancies with balance" do.
    ScopedTask<> openTenancy(Tenant tenant);
    ScopedTask<> openTenantCredits();
    ScopedTask<> openClosedTenanciesWithBalance();

private:
    struct Loaded;

    void startLoad();
    void applyLoaded(Loaded loaded);
    void showLoadError(const QString& message);
    void showFigures();
    void showBanners();
    void showList();

    Pages m_pages;

    PageLoadTracker m_load;
    std::optional<QString> m_workspaceId;
    // What the last successful load read; its banners are cleared when a load starts.
    std::unique_ptr<Loaded> m_data;
    RentStatusFilter m_filter = RentStatusFilter::all;

    LazyRepository<WorkspaceRepository> m_workspaces;
    LazyRepository<TenantRepository> m_tenants;
    LazyRepository<RentChargeRepository> m_rentCharges;
    LazyRepository<PaymentAllocationRepository> m_allocations;
    LazyRepository<LateFeeRepository> m_lateFees;
    LazyRepository<TenantCreditRepository> m_tenantCredits;
    LazyRepository<UtilityChargeRepository> m_utilityCharges;
    LazyRepository<TenancyRepository> m_tenancies;

    QWidget* m_loadedArea;
    QVBoxLayout* m_bannerColumn;
    std::array<RentKpiCard*, 5> m_kpis{};
    TenantCreditsButton* m_creditsButton;
    TextButton* m_closed;
    AppTextField* m_search;
    std::array<AppFilterChip*, 5> m_chips{};
    LoadStateView* m_body;
    QWidget* m_list;
    VirtualRowList* m_rows;
};
