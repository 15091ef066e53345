#include "features/dashboard/presentation/dashboard_screen.h"

#include "app/navigation/shell_navigation_intent.h"
#include "app/theme/app_colors.h"
#include "core/utils/collection_ratio.h"
#include "core/utils/heap_tuning.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_button.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/page_header.h"
#include "core/widgets/responsive_grid.h"
#include "features/dashboard/presentation/collection_progress_card.h"
#include "features/dashboard/presentation/dashboard_kpi_card.h"
#include "features/dashboard/presentation/needs_attention_section.h"
#include "features/dashboard/presentation/recent_payments_section.h"
#include "features/dashboard/presentation/unit_status_card.h"
#include "features/utilities/presentation/meter_reading_queue_screen.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/navigator.h"
#include "production/rent_accounting/rent_accounting_loader.h"

#include <QVBoxLayout>

namespace {

int kpiColumns(int width)
{
    return width >= 1000 ? 4 : (width >= 640 ? 2 : 1);
}

int twoColumns(int width)
{
    return width >= 760 ? 2 : 1;
}

// Cards side by side as the width allows, each row's cards equally wide and high.
QWidget* cardRow(const char* objectName, std::function<int(int)> columns, const QList<QWidget*>& cards)
{
    auto* row = new QWidget;
    row->setObjectName(QString::fromLatin1(objectName));
    auto* grid = new ResponsiveGrid(std::move(columns), row, 16);
    for (QWidget* card : cards) {
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(card);
    }
    return row;
}

QList<QWidget*> kpiCards(const DashboardSummary& summary)
{
    const qint64 due = summary.dueThisMonth;
    const qint64 collected = summary.collectedThisMonth;
    const QString percent = QString::number(collectionPercent(collected, due));
    const QList<DashboardKpiCard::Spec> specs{
        {QStringLiteral("payments"),
         StatusColors::success.textColor(),
         StatusColors::success.panelColor(),
         QStringLiteral("RENT COLLECTED"),
         formatWholeRupees(collected),
         {QStringLiteral("of ") + formatWholeRupees(due), percent + QStringLiteral("% collected")},
         collectionRatio(collected, due),
         true},
        {QStringLiteral("schedule"),
         StatusColors::warning.textColor(),
         StatusColors::warning.panelColor(),
         QStringLiteral("PENDING RENT"),
         formatWholeRupees(summary.pendingOutstanding),
         {QString::number(summary.pendingTenancyCount) + QStringLiteral(" tenants")},
         std::nullopt,
         false},
        {QStringLiteral("error_outline"),
         StatusColors::error.textColor(),
         StatusColors::error.panelColor(),
         QStringLiteral("OVERDUE RENT"),
         formatWholeRupees(summary.overdueOutstanding),
         {QString::number(summary.overdueTenancyCount) + QStringLiteral(" tenants")},
         std::nullopt,
         false},
        {QStringLiteral("apartment"),
         StatusColors::primary.textColor(),
         StatusColors::primary.panelColor(),
         QStringLiteral("OCCUPIED UNITS"),
         QString::number(summary.occupiedUnits),
         {QStringLiteral("of %1 units").arg(summary.totalUnits)},
         std::nullopt,
         false},
    };
    QList<QWidget*> cards;
    for (const DashboardKpiCard::Spec& spec : specs) {
        cards.append(new DashboardKpiCard(spec));
    }
    return cards;
}

} // namespace

DashboardScreen::DashboardScreen(QWidget* parent)
    : Page(parent)
    , m_view(new LoadStateView)
    , m_content(new QWidget)
    , m_contentLayout(new QVBoxLayout(m_content))
{
    setObjectName(QStringLiteral("dashboardScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_view);

    auto* column = new MaxWidthColumn(1400);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    column->columnLayout()->addWidget(m_content);
    column->columnLayout()->addStretch(1);
    m_view->setContent(column);
    m_view->setRetryAction([this] { startOnce<&DashboardScreen::load>(*this); });
    showStatus();
    load();
}

DashboardScreen::~DashboardScreen() = default;

ScopedTask<> DashboardScreen::load()
{
    // The workspace's whole lists are read here: the memory they leave freed goes back to the system
    // once the page has shown them.
    const FreedHeapMemoryReleaser releaser;
    const int read = m_load.start();
    showStatus();
    const auto workspaces = m_workspaceRepository.shared();
    const std::shared_ptr<RentAccountingLoader> loader = m_accounting.loader();
    if (!workspaces || !loader) {
        m_load.setFailed(QString::fromLatin1(kSignedOutMessage));
        showStatus();
        co_return;
    }
    try {
        const Workspace workspace = co_await workspaces->getCurrentWorkspace();
        DashboardData data = co_await loader->loadDashboardData(workspace.id);
        if (!m_load.isLatest(read)) {
            co_return;
        }
        m_data = std::move(data);
        m_load.setLoaded();
        showStatus();
        co_return;
    } catch (...) {
        logCaught("Loading the dashboard");
        // Whatever failed, the failure's own words are not shown here.
    }
    if (!m_load.isLatest(read)) {
        co_return;
    }
    m_load.setFailed(QString::fromLatin1(kLoadFailedMessage));
    showStatus();
}

void DashboardScreen::showStatus()
{
    switch (m_load.status()) {
    case LoadStatus::loading:
        m_view->showLoading();
        break;
    case LoadStatus::error:
        delete m_dashboard;
        m_view->showError(m_load.errorText());
        break;
    case LoadStatus::loaded:
        showDashboard();
        m_view->showContent();
        break;
    }
}

void DashboardScreen::showDashboard()
{
    delete m_dashboard;
    m_dashboard = new QWidget;
    m_dashboard->setObjectName(QStringLiteral("desktopDashboard"));
    auto* layout = new QVBoxLayout(m_dashboard);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* header = new PageHeader(QStringLiteral("Good morning"),
                                  QStringLiteral("Here's what's happening with your properties today."));
    auto* meterReadings = new AppButton(QStringLiteral("Meter Readings"), AppButtonVariant::secondary);
    meterReadings->setObjectName(QStringLiteral("meterReadingsButton"));
    meterReadings->setSymbol(QStringLiteral("bolt"));
    meterReadings->setAction([this] { goToMeterReadings(); });
    header->addAction(meterReadings);
    layout->addWidget(header);
    layout->addSpacing(8);

    const DashboardSummary& summary = m_data.summary;
    layout->addWidget(cardRow("kpiGrid", kpiColumns, kpiCards(summary)));
    layout->addWidget(
        cardRow("collectionRow", twoColumns, {new CollectionProgressCard(summary), new UnitStatusCard(summary)}));
    auto* attention = new NeedsAttentionSection(m_data.attention, [this](const AttentionItem&) { goToRent(); });
    layout->addWidget(
        cardRow("activityRow", twoColumns, {attention, new RecentPaymentsSection(m_data.recentPayments)}));
    m_contentLayout->addWidget(m_dashboard);
}

void DashboardScreen::goToRent()
{
    ShellNavigationIntent::destination().set(AppDestinationId::rent);
}

void DashboardScreen::goToMeterReadings()
{
    if (Navigator* nav = navigator()) {
        // What the queue returns is of no interest here.
        nav->push<bool>(std::make_unique<MeterReadingQueueScreen>());
    }
}
