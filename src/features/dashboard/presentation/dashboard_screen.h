#pragma once

#include "features/dashboard/domain/dashboard_data.h"
#include "platform/ui/page.h"
#include "production/supabase/lazy_repository.h"
#include "production/supabase/rent_accounting_repositories.h"
#include "production/supabase/repositories/supabase_workspace_repository.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>

class LoadStateView;
class QVBoxLayout;

// The page of the Dashboard destination: this month's rent figures, unit occupancy, the tenancies
// that need attention and the latest payments, and the way into the meter-reading queue. It only
// reads; it loads when it starts and on "Retry".
class DashboardScreen : public Page {
    Q_OBJECT
public:
    enum class LoadStatus { loading, loaded, error };

    explicit DashboardScreen(QWidget* parent = nullptr);
    ~DashboardScreen() override;

    LoadStatus status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    const DashboardData& data() const { return m_data; }

    LoadStateView* loadView() const { return m_view; }
    // The loaded dashboard; nothing until a load succeeded.
    QWidget* dashboard() const { return m_dashboard; }

    QCoro::Task<void> load();
    // Opens the Rent destination.
    void goToRent();
    // Pushes the meter-reading queue over the shell; the dashboard does not reload on return.
    void goToMeterReadings();

    static constexpr const char* kSignedOutMessage = "Sign in to see your dashboard.";
    static constexpr const char* kLoadFailedMessage =
        "Something went wrong loading your dashboard. Please try again.";

private:
    void showStatus();
    void showDashboard();

    LoadStatus m_status = LoadStatus::loading;
    QString m_errorText;
    DashboardData m_data;
    int m_loadGeneration = 0;

    LazyRepository<SupabaseWorkspaceRepository> m_workspaceRepository;
    RentAccountingRepositories m_accounting;

    LoadStateView* m_view;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
    QPointer<QWidget> m_dashboard;
};
