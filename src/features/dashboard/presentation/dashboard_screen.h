#pragma once

#include "core/widgets/page_load_tracker.h"
#include "features/dashboard/domain/dashboard_data.h"
#include "platform/ui/page.h"
#include "production/repositories/workspace_repository.h"
#include "production/supabase/lazy_repository.h"
#include "production/supabase/rent_accounting_repositories.h"

#include <QPointer>

#include <memory>

class LoadStateView;
class QVBoxLayout;

// The page of the Dashboard destination: this month's rent figures, unit occupancy, the tenancies
// that need attention and the latest payments, and the way into the meter-reading queue. It only
// reads; it loads when it starts and on "Retry".
class DashboardScreen : public Page {
    Q_OBJECT
public:
    using LoadStatus = PageLoadStatus;

    explicit DashboardScreen(QWidget* parent = nullptr);
    ~DashboardScreen() override;

    LoadStatus status() const { return m_load.status(); }
    QString errorText() const { return m_load.errorText(); }
    const DashboardData& data() const { return m_data; }

    LoadStateView* loadView() const { return m_view; }
    // The loaded dashboard; nothing until a load succeeded.
    QWidget* dashboard() const { return m_dashboard; }

    ScopedTask<> load();
    // Opens the Rent destination.
    void goToRent();
    // Pushes the meter-reading queue over the shell; the dashboard does not reload on return.
    void goToMeterReadings();

    static constexpr const char* kSignedOutMessage = "Sign in to see your dashboard.";
    static constexpr const char* kLoadFailedMessage = "Something went wrong loading your dashboard. Please try again.";

private:
    void showStatus();
    void showDashboard();

    PageLoadTracker m_load;
    DashboardData m_data;

    LazyRepository<WorkspaceRepository> m_workspaceRepository;
    RentAccountingRepositories m_accounting;

    LoadStateView* m_view;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
    QPointer<QWidget> m_dashboard;
};
