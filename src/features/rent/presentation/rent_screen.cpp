#include "features/rent/presentation/rent_screen.h"

#include "app/theme/app_colors.h"
#include "core/utils/heap_tuning.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chip_group.h"
#include "core/widgets/clear_layout.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/measured_label.h"
#include "core/widgets/page_header.h"
#include "core/widgets/responsive_grid.h"
#include "core/widgets/text_button.h"
#include "core/widgets/virtual_row_list.h"
#include "features/rent/data/rent_overview_reads.h"
#include "features/rent/presentation/closed_tenancies_with_balance_screen.h"
#include "features/rent/presentation/generation_banner.h"
#include "features/rent/presentation/tenancy_rent_screen.h"
#include "features/rent/presentation/tenant_credits_screen.h"
#include "features/rent/presentation/widgets/rent_kpi_card.h"
#include "features/rent/presentation/widgets/rent_tenancy_row.h"
#include "features/rent/presentation/widgets/tenant_credits_button.h"
#include "features/rent/sharing/share_due_message.h"
#include "platform/clock/clock.h"
#include "platform/ui/failure_message.h"
#include "platform/ui/navigator.h"
#include "production/rent_accounting/allocation_totals.h"
#include "production/rent_accounting/rent_accounting_calculator.h"
#include "production/repositories/late_fee_failure.h"
#include "production/repositories/rent_charge_failure.h"
#include "production/repositories/tenant_failure.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

constexpr int kMaxWidth = 1400;
constexpr const char* kSignInMessage = "Sign in to see rent.";
constexpr const char* kGenericLoadError = "Something went wrong loading rent. Please try again.";
constexpr const char* kNoTenantsMessage = "No active tenants yet — rent starts once a unit has a tenancy.";

constexpr std::array<RentStatusFilter, 5> kFilters = {RentStatusFilter::all, RentStatusFilter::paid,
                                                      RentStatusFilter::pending, RentStatusFilter::partial,
                                                      RentStatusFilter::overdue};

// Whole per cent of the expected rent collected, 0 to 100, rounded half away from zero.
int collectedPercent(qint64 collected, qint64 expected)
{
    if (expected == 0)
        return 0;
    const double share = std::clamp(static_cast<double>(collected) / static_cast<double>(expected), 0.0, 1.0);
    return static_cast<int>(std::round(share * 100.0));
}

int kpiColumns(int width)
{
    if (width >= 1000)
        return 4;
    if (width >= 640)
        return 2;
    return 1;
}

QWidget* bannerCard(const QString& text)
{
    auto* card = new AppCard(nullptr, 14);
    card->setObjectName(QStringLiteral("generationBanner"));
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("info"), color(AppColors::warning), 20, card->devicePixelRatioF()));
    auto* label = new MeasuredLabel(text);
    label->setObjectName(QStringLiteral("generationBannerText"));
    label->setWordWrap(true);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    card->contentLayout()->addLayout(row);
    return card;
}

} // namespace

struct RentScreen::Loaded {
    QString workspaceId;
    QList<TenancyRentBreakdown> breakdowns;
    qint64 expected = 0;
    qint64 collected = 0;
    qint64 pending = 0;
    qint64 overdue = 0;
    qint64 lateFeesOutstanding = 0;
    int activeCredits = 0;
    std::optional<QString> rentBanner;
    std::optional<QString> lateFeeBanner;
    std::optional<QString> utilityBanner;
};

RentScreen::Pages RentScreen::Pages::standard()
{
    Pages pages;
    pages.tenancyRent = [](const QString& workspaceId, const Tenant& tenant) -> std::unique_ptr<Page> {
        return std::make_unique<TenancyRentScreen>(workspaceId, tenant, &shareDueMessage);
    };
    pages.tenantCredits = [](const QString& workspaceId) -> std::unique_ptr<Page> {
        return std::make_unique<TenantCreditsScreen>(workspaceId);
    };
    pages.closedTenanciesWithBalance = [](const QString& workspaceId) -> std::unique_ptr<Page> {
        return std::make_unique<ClosedTenanciesWithBalanceScreen>(workspaceId);
    };
    return pages;
}

RentScreen::RentScreen(Pages pages, QWidget* parent)
    : Page(parent)
    , m_pages(std::move(pages))
    , m_data(std::make_unique<Loaded>())
{
    setObjectName(QStringLiteral("rentScreen"));
    auto* scroll = new MaxWidthColumn(kMaxWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    QVBoxLayout* column = scroll->columnLayout();

    column->addWidget(
        new PageHeader(QStringLiteral("Rent"), QStringLiteral("Track collections and follow up on pending rent.")));

    // What shows only once loaded: banners, figures, the two buttons and the filter bar.
    m_loadedArea = new QWidget;
    m_loadedArea->setObjectName(QStringLiteral("rentLoadedArea"));
    auto* loaded = new QVBoxLayout(m_loadedArea);
    loaded->setContentsMargins(0, 0, 0, 0);
    loaded->setSpacing(16);

    auto* banners = new QWidget;
    m_bannerColumn = new QVBoxLayout(banners);
    m_bannerColumn->setContentsMargins(0, 0, 0, 0);
    m_bannerColumn->setSpacing(8);
    loaded->addWidget(banners);

    auto* figures = new QWidget;
    figures->setObjectName(QStringLiteral("rentKpiGrid"));
    auto* grid = new ResponsiveGrid(&kpiColumns, figures, 16);
    const std::array<std::tuple<const char*, const StatusColorFamily*, const char*>, 5> kpis = {{
        {"event_note", &StatusColors::primary, "EXPECTED"},
        {"check_circle", &StatusColors::success, "COLLECTED"},
        {"schedule", &StatusColors::warning, "PENDING"},
        {"warning_amber", &StatusColors::error, "OVERDUE"},
        {"gavel", &StatusColors::neutral, "LATE FEES"},
    }};
    for (std::size_t i = 0; i < kpis.size(); ++i) {
        const auto& [symbol, tone, caption] = kpis[i];
        m_kpis[i] = new RentKpiCard(QString::fromLatin1(symbol), *tone, QString::fromLatin1(caption));
        grid->addWidget(m_kpis[i]);
    }
    loaded->addWidget(figures);

    m_creditsButton = new TenantCreditsButton;
    connect(m_creditsButton, &QPushButton::clicked, this, [this] { startOnce<&RentScreen::openTenantCredits>(*this); });
    m_closed = new TextButton(QStringLiteral("Closed tenancies with balance"));
    m_closed->setObjectName(QStringLiteral("closedTenanciesButton"));
    m_closed->setIcon(Icons::icon(QStringLiteral("receipt_long"), color(AppColors::primary)));
    connect(m_closed, &QPushButton::clicked, this,
            [this] { startOnce<&RentScreen::openClosedTenanciesWithBalance>(*this); });
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(buttons, 8, 8);
    flow->addWidget(m_creditsButton);
    flow->addWidget(m_closed);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(buttons);
    loaded->addLayout(buttonRow);

    m_search = new AppTextField;
    m_search->setObjectName(QStringLiteral("rentSearchField"));
    m_search->setHint(QStringLiteral("Search tenant, property, or unit..."));
    m_search->setLeadingSymbol(QStringLiteral("search"));
    m_search->setOnChanged([this](const QString&) { showList(); });
    loaded->addWidget(m_search);

    auto* chips = new ChipGroup(QStringLiteral("Status"));
    for (std::size_t i = 0; i < kFilters.size(); ++i) {
        const RentStatusFilter filter = kFilters[i];
        m_chips[i] = new AppFilterChip(rentFilterLabel(filter), filter == m_filter);
        m_chips[i]->setTapAction([this, filter] { setStatusFilter(filter); });
        chips->addChip(m_chips[i]);
    }
    auto* chipScroll = new QScrollArea;
    chipScroll->setObjectName(QStringLiteral("rentFilterChips"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setWidget(chips);
    chipScroll->setFixedHeight(chips->sizeHint().height() + 12);
    chipScroll->viewport()->setAutoFillBackground(false);
    loaded->addWidget(chipScroll);
    column->addWidget(m_loadedArea);

    m_body = new LoadStateView;
    m_body->setObjectName(QStringLiteral("rentBody"));
    m_body->setRetryAction([this] { startLoad(); });
    auto* list = new AppCard(nullptr, 0);
    list->setObjectName(QStringLiteral("rentList"));
    m_list = list;
    m_rows = new VirtualRowList;
    m_rows->setObjectName(QStringLiteral("rentRows"));
    list->contentLayout()->addWidget(m_rows);
    m_body->setContent(m_list);
    column->addWidget(m_body);
    column->addStretch(1);

    m_loadedArea->hide();
    startLoad();
}

RentScreen::~RentScreen() = default;

QList<TenancyRentBreakdown> RentScreen::breakdowns() const
{
    return m_data->breakdowns;
}

int RentScreen::activeCredits() const
{
    return m_data->activeCredits;
}

AppFilterChip* RentScreen::filterChip(RentStatusFilter filter) const
{
    for (std::size_t i = 0; i < kFilters.size(); ++i) {
        if (kFilters[i] == filter)
            return m_chips[i];
    }
    return nullptr;
}

QList<TenancyRentBreakdown> RentScreen::filtered() const
{
    return filterRentBreakdowns(m_data->breakdowns, m_filter, m_search->text());
}

QStringList RentScreen::bannerTexts() const
{
    QStringList texts;
    for (const std::optional<QString>& banner : {m_data->rentBanner, m_data->lateFeeBanner, m_data->utilityBanner}) {
        if (banner)
            texts << *banner;
    }
    return texts;
}

void RentScreen::setStatusFilter(RentStatusFilter filter)
{
    m_filter = filter;
    for (std::size_t i = 0; i < kFilters.size(); ++i)
        m_chips[i]->setSelected(kFilters[i] == filter);
    showList();
}

void RentScreen::startLoad()
{
    load();
}

ScopedTask<> RentScreen::load()
{
    // The workspace's whole lists are read here: the memory they leave freed goes back to the system
    // once the page has shown them.
    const FreedHeapMemoryReleaser releaser;
    const int read = m_load.start();
    m_data->rentBanner.reset();
    m_data->lateFeeBanner.reset();
    m_data->utilityBanner.reset();
    m_loadedArea->hide();
    m_body->showLoading();

    const auto workspaces = m_workspaces.shared();
    const auto tenants = m_tenants.shared();
    const auto rentCharges = m_rentCharges.shared();
    const auto allocations = m_allocations.shared();
    const auto lateFees = m_lateFees.shared();
    const auto tenancies = m_tenancies.shared();
    if (!workspaces || !tenants || !rentCharges || !allocations || !lateFees || !tenancies) {
        showLoadError(QString::fromUtf8(kSignInMessage));
        co_return;
    }
    const auto reads = std::make_shared<RentOverviewReads>(
        tenants, rentCharges, allocations, lateFees, m_utilityCharges.shared(), m_tenantCredits.shared(), tenancies);

    // A later load replaces this one.
    const auto stale = [this, read] { return !m_load.isLatest(read); };
    Loaded loaded;
    QString failure;
    try {
        const Workspace workspace = co_await workspaces->getCurrentWorkspace();
        if (stale())
            co_return;
        loaded.workspaceId = workspace.id;

        // Generation never stops the load; only the tenancies it reports as failed are shown.
        const RentOverviewReads::Generated generated = co_await reads->generateDueCharges(workspace.id);
        if (stale())
            co_return;
        if (generated.rent)
            loaded.rentBanner = generationBannerText(GenerationKind::rent, *generated.rent);
        if (generated.lateFees)
            loaded.lateFeeBanner = generationBannerText(GenerationKind::lateFees, *generated.lateFees);
        if (generated.utilities)
            loaded.utilityBanner = generationBannerText(GenerationKind::utilities, *generated.utilities);

        const RentOverviewReads::Ledger ledger = co_await reads->readLedger(workspace.id);
        if (stale())
            co_return;
        const AllocationTotals feeTotals(ledger.allocations);
        for (const LateFeeCharge& fee : ledger.lateFees) {
            if (!fee.adjustment)
                loaded.lateFeesOutstanding +=
                    openAmountMinorUnits(fee.amountMinorUnits, feeTotals.forLedgerCharge(fee.chargeId));
        }
        if (ledger.credits) {
            for (const TenantCredit& credit : *ledger.credits) {
                if (credit.state == TenantCreditState::active)
                    ++loaded.activeCredits;
            }
        }

        // The figures count every tenancy active in the month, those ended since included; the list
        // shows the active ones.
        const QList<TenancyRentBreakdown> month = RentAccountingCalculator::computeMonthBreakdowns(
            ledger.allocations, Clock::now(), ledger.rentCharges, generated.tenants, ledger.tenancies);
        for (const TenancyRentBreakdown& breakdown : month) {
            loaded.expected += breakdown.dueThisMonthMinorUnits;
            loaded.collected += breakdown.collectedThisMonthMinorUnits;
            loaded.pending += breakdown.pendingOutstandingMinorUnits;
            loaded.overdue += breakdown.overdueOutstandingMinorUnits;
            if (breakdown.tenant.activeTenancyId)
                loaded.breakdowns.append(breakdown);
        }
    } catch (...) {
        failure = failureMessageOr<TenantFailure, RentChargeFailure, LateFeeFailure>(
            std::current_exception(), QString::fromUtf8(kGenericLoadError));
    }
    if (stale())
        co_return;
    if (!failure.isEmpty()) {
        showLoadError(failure);
        co_return;
    }
    applyLoaded(std::move(loaded));
}

void RentScreen::showLoadError(const QString& message)
{
    m_load.setFailed(message);
    m_loadedArea->hide();
    m_body->showError(message);
}

void RentScreen::applyLoaded(Loaded loaded)
{
    m_workspaceId = loaded.workspaceId;
    *m_data = std::move(loaded);
    m_load.setLoaded();

    showBanners();
    showFigures();
    m_creditsButton->setActiveCredits(m_data->activeCredits);
    m_loadedArea->show();
    showList();
}

void RentScreen::showBanners()
{
    clearLayout(m_bannerColumn);
    const QStringList texts = bannerTexts();
    for (const QString& text : texts)
        m_bannerColumn->addWidget(bannerCard(text));
    m_bannerColumn->parentWidget()->setVisible(!texts.isEmpty());
}

void RentScreen::showFigures()
{
    const Loaded& data = *m_data;
    m_kpis[0]->setFigure(formatRupeesOfPaise(data.expected), QStringLiteral("This month"));
    m_kpis[1]->setFigure(formatRupeesOfPaise(data.collected),
                         QString::number(collectedPercent(data.collected, data.expected)) +
                             QStringLiteral("% collected"));
    m_kpis[2]->setFigure(formatRupeesOfPaise(data.pending), QStringLiteral("Outstanding now"));
    m_kpis[3]->setFigure(formatRupeesOfPaise(data.overdue), QStringLiteral("Outstanding now"));
    m_kpis[4]->setFigure(formatRupeesOfPaise(data.lateFeesOutstanding), QStringLiteral("Outstanding now"));
}

void RentScreen::showList()
{
    if (m_load.status() != LoadStatus::loaded)
        return;
    if (m_data->breakdowns.isEmpty()) {
        m_body->showEmpty(QStringLiteral("people_outline"), QString::fromUtf8(kNoTenantsMessage));
        return;
    }
    const QList<TenancyRentBreakdown> shown = filtered();
    if (shown.isEmpty()) {
        m_body->showEmpty(QStringLiteral("search_off"), rentFilterEmptyMessage(m_filter));
        return;
    }
    m_rows->setRows(static_cast<int>(shown.size()), [this, shown](int index) {
        const Tenant tenant = shown.at(index).tenant;
        return new RentTenancyRow(shown.at(index),
                                  [this, tenant] { startOnce<&RentScreen::openTenancy>(*this, tenant); });
    });
    m_body->showContent();
}

ScopedTask<> RentScreen::openTenancy(Tenant tenant)
{
    if (!m_workspaceId || !tenant.activeTenancyId || !m_pages.tenancyRent)
        co_return;
    Navigator* nav = navigator();
    if (!nav)
        co_return;
    std::unique_ptr<Page> page = m_pages.tenancyRent(*m_workspaceId, tenant);
    co_await nav->push<bool>(std::move(page));
    startLoad();
}

ScopedTask<> RentScreen::openTenantCredits()
{
    if (!m_workspaceId || !m_pages.tenantCredits)
        co_return;
    Navigator* nav = navigator();
    if (!nav)
        co_return;
    std::unique_ptr<Page> page = m_pages.tenantCredits(*m_workspaceId);
    co_await nav->push<bool>(std::move(page));
    startLoad();
}

ScopedTask<> RentScreen::openClosedTenanciesWithBalance()
{
    if (!m_workspaceId || !m_pages.closedTenanciesWithBalance)
        co_return;
    if (Navigator* nav = navigator())
        nav->push<bool>(m_pages.closedTenanciesWithBalance(*m_workspaceId));
    co_return;
}
