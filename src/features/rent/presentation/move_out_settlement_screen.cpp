/*
 * Runs the move-out page from the first read to the booked result. The constructor, the retry
 * action, a picked date, an added charge and a refused settlement all go through load(), where the
 * latest call wins. What was read is kept in members, and render() chooses what to show from them,
 * with m_settlement going before everything else. That member is set either by load(), which finds
 * a settlement booked already, or by confirm(), and is not cleared again. The deposit allocation
 * is the exception: it lives in the shown view, so a new view loses the edits.
 */
#include "features/rent/presentation/move_out_settlement_screen.h"

#include "core/widgets/load_state_view.h"
#include "features/rent/presentation/add_other_charge_dialog.h"
#include "features/rent/presentation/move_out_settlement_loader.h"
#include "features/rent/presentation/move_out_settlement_result.h"
#include "features/rent/presentation/move_out_settlement_view.h"
#include "platform/clock/clock.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/pushed_page_frame.h"
#include "production/repositories/request_key.h"
#include "production/repositories/tenancy_settlement_failure.h"
#include "production/repositories/write_outcome_watch.h"

namespace {

// "Add charge" opens the other charge dialog over the page; the page's callback stores the charge.
QCoro::Task<std::optional<OtherCharge>> openAddOtherChargeDialog(Page& opener,
                                                                 MoveOutSettlementScreen::OtherChargeSubmit submit)
{
    // Adapts the dialog's one-argument callback to the page's three-argument one. Only the
    // calendar date of the charge is passed on, and `submit` is captured by copy so the callback
    // does not depend on this function's parameter.
    AddOtherChargeDialog::Submit store = [submit](NewOtherCharge charge) {
        return submit(charge.amountMinorUnits, charge.chargeDate.date(), charge.description);
    };
    co_return co_await AddOtherChargeDialog::show(&opener, std::move(store));
}

// Stores the charge; it keeps the repository until the answer has come back.
QCoro::Task<OtherCharge> createOtherChargeWith(std::shared_ptr<OtherChargeRepository> otherCharges, QString workspaceId,
                                               QString tenancyId, qint64 amountMinorUnits, QDate chargeDate,
                                               QString description, QString key)
{
    // The parameters are taken by value because the coroutine must own them until the answer
    // arrives; references to the calling lambda's captures could dangle by then.
    co_return co_await otherCharges->createOtherCharge(workspaceId, tenancyId, std::move(description), amountMinorUnits,
                                                       chargeDate, key);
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
    // The body must exist before load() is called, since load() renders before its first await.
    m_body = buildPushedPageFrame(*this, QStringLiteral("Move Out"));
    m_body->setRetryAction([this] { load(); });
    load();
}

// The reference belongs to the card in the shown view, or to the static empty allocation when
// there is no view or card. Do not hold it across a render or an await, which may replace the
// view.
const MoveOutDepositAllocation& MoveOutSettlementScreen::allocation() const
{
    static const MoveOutDepositAllocation none;
    const MoveOutDepositCard* card = m_view ? m_view->depositCard() : nullptr;
    return card ? card->allocation() : none;
}

bool MoveOutSettlementScreen::isAdjusting() const
{
    const MoveOutDepositCard* card = m_view ? m_view->depositCard() : nullptr;
    return card && card->isAdjusting();
}

bool MoveOutSettlementScreen::isDownloading() const
{
    return m_result && m_result->isDownloading();
}

std::optional<QString> MoveOutSettlementScreen::downloadError() const
{
    return m_result ? m_result->downloadError() : std::nullopt;
}

// Worked out afresh on each call, so the result follows the allocation as it is edited. It is
// empty before the first preview and after a refused date, which clears m_preview.
std::optional<MoveOutFigures> MoveOutSettlementScreen::figures() const
{
    if (!m_preview)
        return std::nullopt;
    return computeMoveOutFigures(*m_preview, m_lines, allocation().total());
}

// An invalid date leaves the chosen one and the page as they are. A valid one is stored at
// midnight, and only its date part is sent on by load() and confirm().
void MoveOutSettlementScreen::pickMoveOutDate(QDate date)
{
    if (!date.isValid())
        return;
    m_moveOutDate = QDateTime(date, QTime(0, 0));
    load();
}

// Reads the booked settlement, the preview and the charge lines in that order, and stores preview
// and lines only once both are in, so they belong to the same date. If the 30th is picked and then
// the 31st, the load for the 30th finds at its next check that its number is no longer the latest
// and returns without touching the members.
ScopedTask<> MoveOutSettlementScreen::load()
{
    // A later load (another move-out date, a reload after a refused settlement) replaces this one.
    const int read = m_load.start();
    render();

    const std::optional<MoveOutSettlementLoader> reads =
        MoveOutSettlementLoader::of(m_workspaceId, m_tenant,
                                    {m_settlements.shared(), m_rentCharges.shared(), m_allocations.shared(),
                                     m_utilityCharges.shared(), m_lateFees.shared(), m_otherCharges.shared()});
    if (!reads) {
        m_load.setFailed(QString::fromUtf8(kSignInMessage));
        render();
        co_return;
    }

    std::optional<QString> failure;
    try {
        // A tenancy settled already (from this page, with its answer lost, or elsewhere) shows its
        // settlement and statement.
        const std::optional<TenancySettlement> settled = co_await reads->bookedSettlement();
        if (!m_load.isLatest(read))
            co_return;
        if (settled) {
            m_settlement = settled;
            m_load.setLoaded();
            render();
            co_return;
        }
        const SettlementPreview preview = co_await reads->preview(m_moveOutDate.date());
        if (!m_load.isLatest(read))
            co_return;
        MoveOutChargeLines lines = co_await reads->chargeLines(preview);
        if (!m_load.isLatest(read))
            co_return;

        m_preview = preview;
        // Kept when a later date is refused and m_preview is cleared, so the date field still has
        // its first date to offer.
        m_tenancyStart = preview.tenancyStartDate;
        m_dateRefusal.reset();
        m_lines = std::move(lines);
        m_load.setLoaded();
        render();
        co_return;
    } catch (const TenancySettlementFailure& error) {
        logCaught("Loading the move-out settlement");
        failure = error.message();
    } catch (...) {
        logCaught("Loading the move-out settlement");
        failure = QString::fromUtf8(kLoadFailedMessage);
    }
    // The failure of a replaced load is dropped as well, or the error for an old date would cover
    // what the newer load shows.
    if (!m_load.isLatest(read))
        co_return;
    // The two date refusals are recognised by their text, so the message must equal one of these
    // constants. Every other failure goes to the error state below.
    if (failure == QString::fromUtf8(TenancySettlementFailure::kMoveOutInFutureMessage) ||
        failure == QString::fromUtf8(TenancySettlementFailure::kMoveOutBeforeStartMessage)) {
        // Another date is the way on: the date field stays, with the refusal under it.
        m_preview.reset();
        m_lines = {};
        m_dateRefusal = failure;
        // Marked as loaded although the read was refused, because the content, and with it the
        // date field, is shown only in that state.
        m_load.setLoaded();
        render();
        co_return;
    }
    // Always filled here: both handlers set it, and every way through the try block returns.
    m_load.setFailed(*failure);
    render();
}

// Safe to repeat once the settlement is booked: the result view is built the first time and only
// shown again after that, so a running download is not interrupted.
void MoveOutSettlementScreen::render()
{
    if (m_settlement) {
        // The tenancy has ended: leaving the result any way is leaving it with "Done". The result
        // stays for the rest of the page's life, a download it runs with it.
        setDismissResult(true);
        if (!m_result) {
            m_result =
                new MoveOutSettlementResult(tasks(), *m_settlement, m_workspaceId, m_tenant, m_settlements.shared());
            connect(m_result, &MoveOutSettlementResult::done, this, [this] { closeWith(true); });
            m_body->setContent(m_result);
        }
        m_body->showContent();
        return;
    }
    showLoadTracker(*m_body, m_load, [this] { return buildView(); });
}

// The view gets its data at construction, so a change to these members shows only in a new view.
// Only the confirm state can be updated in place.
QWidget* MoveOutSettlementScreen::buildView()
{
    // Every new preview starts with the recommended allocation, the editor closed.
    auto* view = new MoveOutSettlementView(m_moveOutDate.date(), m_tenancyStart, m_preview, m_lines, m_dateRefusal,
                                           isSubmitting(), m_settleError);
    connect(view, &MoveOutSettlementView::moveOutDatePicked, this, &MoveOutSettlementScreen::pickMoveOutDate);
    connect(view, &MoveOutSettlementView::addChargeRequested, this,
            [this] { startOnce<&MoveOutSettlementScreen::addOtherCharge>(*this); });
    connect(view, &MoveOutSettlementView::confirmRequested, this,
            [this] { startOnce<&MoveOutSettlementScreen::confirmTapped>(*this); });
    // A QPointer, so it turns null when the view is deleted; its readers test it before use.
    m_view = view;
    return view;
}

// Updates the shown view in place, because a rebuilt one would start from the recommended
// allocation and drop the user's edits.
void MoveOutSettlementScreen::refreshConfirmState()
{
    if (m_view && !m_settlement)
        m_view->setConfirmState(isSubmitting(), m_settleError);
}

ScopedTask<> MoveOutSettlementScreen::addOtherCharge()
{
    const std::shared_ptr<OtherChargeRepository> otherCharges = m_otherCharges.shared();
    if (!otherCharges || !m_tenant.activeTenancyId)
        co_return;
    const AddOtherChargeOpener opener = m_addOtherChargeOpener;
    if (!opener)
        co_return;
    // Stays in this frame while the dialog is open, and can then tell whether a submit may have
    // been stored even though the dialog returned no charge.
    WriteOutcomeWatch outcome;
    // The key is made once per opening of the dialog and captured, so submitting again after a
    // failure sends the same key, while the next opening gets a new one.
    OtherChargeSubmit submit = outcome.watch(
        OtherChargeSubmit([otherCharges, workspaceId = m_workspaceId, tenancyId = *m_tenant.activeTenancyId,
                           key = newRequestKey()](qint64 amountMinorUnits, QDate chargeDate, QString description) {
            return createOtherChargeWith(otherCharges, workspaceId, tenancyId, amountMinorUnits, chargeDate,
                                         std::move(description), key);
        }));
    const std::optional<OtherCharge> charge = co_await opener(*this, std::move(submit));
    // Left after a lost answer, the charge may be booked: the figures show what is.
    if (!charge && !outcome.mayHaveWritten())
        co_return;
    // Reads everything again and resets the allocation to the recommended one. A plain cancel
    // returns above, so the edits survive it.
    co_await load();
}

ScopedTask<> MoveOutSettlementScreen::confirmTapped()
{
    Navigator* nav = navigator();
    if (!nav)
        co_return;
    auto dialog = std::make_unique<ConfirmDialog>(
        QStringLiteral("Confirm this settlement?"),
        QStringLiteral("This ends the tenancy and records a final settlement using the numbers shown above. "
                       "This cannot be undone."),
        QStringLiteral("Cancel"), QStringLiteral("Confirm Settlement"));
    dialog->setObjectName(QStringLiteral("confirmSettlementDialog"));
    const std::optional<bool> confirmed = co_await nav->showDialog<bool>(std::move(dialog));
    // Covers both a dialog closed without an answer, which gives no value, and an explicit "no";
    // neither books anything.
    if (!confirmed || !*confirmed)
        co_return;
    co_await confirm();
}

ScopedTask<> MoveOutSettlementScreen::confirm()
{
    const std::shared_ptr<TenancySettlementRepository> settlements = m_settlements.shared();
    // Tested here, after the dialog has been answered, so the conditions hold at the moment of
    // booking. An allocation field that cannot be read blocks the settlement.
    if (isSubmitting() || allocation().hasUnreadableField() || !m_tenant.activeTenancyId || !settlements)
        co_return;
    // While the settlement is booked the page cannot be left, so its answer reaches the page.
    setSubmitting(true);
    m_settleError.reset();
    refreshConfirmState();

    // C++ does not allow co_await inside a handler, so the handler only notes that a reload is
    // due.
    bool reload = false;
    try {
        const TenancySettlement settlement = co_await settlements->settleMoveOut(
            m_workspaceId, *m_tenant.activeTenancyId, m_moveOutDate.date(), allocation().lines(), m_settlementKey);
        // Stored before render(), which switches to the result as soon as m_settlement has a
        // value. The page is released first, as it can now be left.
        m_settlement = settlement;
        setSubmitting(false);
        render();
        co_return;
    } catch (const TenancySettlementFailure& failure) {
        logCaught("Settling a move-out");
        // A lost answer reloads into the booked settlement, when it was booked; figures that
        // changed meanwhile are shown as they are now.
        m_settleError = failure.figuresChanged()
                            ? failure.message() + QStringLiteral(" ") + QString::fromUtf8(kFiguresReloadedMessage)
                            : failure.message();
        reload = true;
    } catch (...) {
        logCaught("Settling a move-out");
        // No reload in this case: the figures and the edited allocation stay, with only the
        // message added.
        m_settleError = QString::fromUtf8(kSettleFailedMessage);
    }
    // The page still counts as submitting during the reload, so it cannot be left or confirmed
    // again. The view built meanwhile therefore shows the busy state, and the refresh below
    // releases it; if the reload found the settlement booked, that refresh does nothing.
    if (reload)
        co_await load();
    setSubmitting(false);
    refreshConfirmState();
}
