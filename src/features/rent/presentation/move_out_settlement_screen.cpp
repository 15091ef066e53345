#include "features/rent/presentation/move_out_settlement_screen.h"

#include "core/widgets/load_state_view.h"
#include "features/rent/presentation/add_other_charge_dialog.h"
#include "platform/clock/clock.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/pushed_page_frame.h"
#include "production/repositories/request_key.h"
#include "production/repositories/tenancy_settlement_failure.h"

#include <QLayout>
#include <QPushButton>

namespace {

// "Add charge" opens the other charge dialog over the page; the page's callback stores the charge.
QCoro::Task<std::optional<OtherCharge>> openAddOtherChargeDialog(Page& opener,
                                                                 MoveOutSettlementScreen::OtherChargeSubmit submit)
{
    AddOtherChargeDialog::Submit store = [submit](NewOtherCharge charge) {
        return submit(charge.amountMinorUnits, charge.chargeDate.date(), charge.description);
    };
    co_return co_await AddOtherChargeDialog::show(&opener, std::move(store));
}

} // namespace

MoveOutSettlementScreen::MoveOutSettlementScreen(QString workspaceId, Tenant tenant, QWidget* parent)
    : Page(parent)
    , m_workspaceId(std::move(workspaceId))
    , m_tenant(std::move(tenant))
    , m_moveOutDate(Clock::now())
    , m_settlementKey(newRequestKey())
    , m_addOtherChargeOpener(&openAddOtherChargeDialog)
{
    setObjectName(QStringLiteral("moveOutSettlementScreen"));
    m_body = buildPushedPageFrame(*this, QStringLiteral("Move Out"));
    m_body->setRetryAction([this] { load(); });
    load();
}

MoveOutSettlementScreen::~MoveOutSettlementScreen()
{
    disposeAllocationControllers();
}

std::optional<MoveOutFigures> MoveOutSettlementScreen::figures() const
{
    if (!m_preview)
        return std::nullopt;
    return computeMoveOutFigures(*m_preview, m_lines, m_allocation.total());
}

void MoveOutSettlementScreen::pickMoveOutDate(QDate date)
{
    if (!date.isValid())
        return;
    m_moveOutDate = QDateTime(date, QTime(0, 0));
    load();
}

ScopedTask<> MoveOutSettlementScreen::load()
{
    // A later load (another move-out date, a reload after a refused settlement) replaces this one.
    const int read = m_load.start();
    render();

    const std::optional<QString> tenancyId = m_tenant.activeTenancyId;
    const std::optional<QString> unitId = m_tenant.unitId;
    const auto settlements = m_settlements.shared();
    const auto rentCharges = m_rentCharges.shared();
    const auto allocations = m_allocations.shared();
    const auto utilityCharges = m_utilityCharges.shared();
    const auto lateFees = m_lateFees.shared();
    const auto otherCharges = m_otherCharges.shared();
    if (!tenancyId || !unitId || !settlements || !rentCharges || !allocations || !utilityCharges || !lateFees ||
        !otherCharges) {
        m_load.setFailed(QString::fromUtf8(kSignInMessage));
        render();
        co_return;
    }

    const QString workspaceId = m_workspaceId;
    std::optional<QString> failure;
    try {
        // A tenancy settled already (from this page, with its answer lost, or elsewhere) shows its
        // settlement and statement.
        const std::optional<TenancySettlement> settled = co_await settlements->getSettlement(workspaceId, *tenancyId);
        if (!m_load.isLatest(read))
            co_return;
        if (settled) {
            m_settlement = settled;
            m_load.setLoaded();
            render();
            co_return;
        }
        const SettlementPreview preview =
            co_await settlements->previewSettlement(workspaceId, *tenancyId, m_moveOutDate.date());
        if (!m_load.isLatest(read))
            co_return;

        TenancyChargesLoader loader(*rentCharges, *allocations, *utilityCharges, *lateFees, *otherCharges);
        TenancyCharges charges =
            co_await loader.load(workspaceId, *tenancyId, *unitId, LateFeeAllocations::unadjustedFees);
        if (!m_load.isLatest(read))
            co_return;
        const MoveOutChargeSources sources{std::move(charges), *tenancyId, preview.currentCycleRentChargeIds,
                                           preview.laterRentChargeIds};

        m_preview = preview;
        m_tenancyStart = preview.tenancyStartDate;
        m_dateRefusal.reset();
        m_lines = buildMoveOutChargeLines(sources);
        m_load.setLoaded();
        m_adjusting = false;
        resetAllocationToRecommended();
        render();
        co_return;
    } catch (const TenancySettlementFailure& error) {
        logCaught("Loading the move-out settlement");
        failure = error.message();
    } catch (...) {
        logCaught("Loading the move-out settlement");
        failure = QString::fromUtf8(kLoadFailedMessage);
    }
    if (!m_load.isLatest(read))
        co_return;
    if (failure == QString::fromUtf8(TenancySettlementFailure::kMoveOutInFutureMessage) ||
        failure == QString::fromUtf8(TenancySettlementFailure::kMoveOutBeforeStartMessage)) {
        // Another date is the way on: the date field stays, with the refusal under it.
        m_preview.reset();
        m_lines = {};
        m_dateRefusal = failure;
        m_load.setLoaded();
        m_adjusting = false;
        resetAllocationToRecommended();
        render();
        co_return;
    }
    m_load.setFailed(*failure);
    render();
}

void MoveOutSettlementScreen::render()
{
    if (m_settlement) {
        // The tenancy has ended: leaving the result any way is leaving it with "Done".
        setDismissResult(true);
        m_body->setContent(buildSuccess(*m_settlement));
        m_body->showContent();
        return;
    }
    showLoadTracker(*m_body, m_load, [this] { return buildContent(); });
    if (m_load.status() == LoadStatus::loaded)
        refreshAllocationViews();
}

void MoveOutSettlementScreen::setAdjusting(bool adjusting)
{
    m_adjusting = adjusting;
    if (m_adjustButton)
        m_adjustButton->setText(adjusting ? QStringLiteral("Done") : QStringLiteral("Adjust"));
    if (adjusting && !m_editor && m_allocationArea) {
        m_editor = buildAllocationEditor();
        m_allocationArea->layout()->addWidget(m_editor);
    }
    refreshAllocationViews();
}

void MoveOutSettlementScreen::setCurrentCycleAllocation(qint64 amountMinorUnits)
{
    m_allocation.setCurrentCycle(amountMinorUnits);
    refreshAllocationViews();
}

void MoveOutSettlementScreen::setChargeAllocation(const QString& chargeId, qint64 amountMinorUnits)
{
    m_allocation.setCharge(chargeId, amountMinorUnits);
    refreshAllocationViews();
}

void MoveOutSettlementScreen::resetAllocationToRecommended()
{
    disposeAllocationControllers();
    m_allocation = MoveOutDepositAllocation::recommended(m_preview, m_lines);
}
