/*
 * Carries out two writes of the move-out page: storing an extra charge and booking the final
 * settlement. Each checks what it needs, awaits the repository and calls load() when the stored
 * figures may differ from those on the page. The settlement first passes a confirmation dialog;
 * confirm() then holds the submitting state around the call and ends with either the booked
 * settlement or an error message.
 */
#include "features/rent/presentation/move_out_settlement_screen.h"

#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/navigator.h"
#include "production/repositories/request_key.h"
#include "production/repositories/tenancy_settlement_failure.h"
#include "production/repositories/write_outcome_watch.h"

namespace {

// Stores the charge; it keeps the repository until the answer has come back.
QCoro::Task<OtherCharge> createOtherChargeWith(std::shared_ptr<OtherChargeRepository> otherCharges, QString workspaceId,
                                               QString tenancyId, qint64 amountMinorUnits, QDate chargeDate,
                                               QString description, QString key)
{
    // The texts are by-value parameters, so they live in the coroutine's frame; references could
    // dangle while the call is awaited.
    co_return co_await otherCharges->createOtherCharge(workspaceId, tenancyId, std::move(description), amountMinorUnits,
                                                       chargeDate, key);
}

} // namespace

ScopedTask<> MoveOutSettlementScreen::addOtherCharge()
{
    const std::shared_ptr<OtherChargeRepository> otherCharges = m_otherCharges.shared();
    if (!otherCharges || !m_tenant.activeTenancyId)
        co_return;
    const AddOtherChargeOpener opener = m_addOtherChargeOpener;
    if (!opener)
        co_return;
    WriteOutcomeWatch outcome;
    // The key is made once each time the form is opened and captured here, so submitting again
    // from the same form sends the same key instead of a new one.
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
    // An empty result, a dialog that ended without an answer, counts as Cancel.
    if (!confirmed || !*confirmed)
        co_return;
    co_await confirm();
}

ScopedTask<> MoveOutSettlementScreen::confirm()
{
    const std::shared_ptr<TenancySettlementRepository> settlements = m_settlements.shared();
    // Checked after the dialog, right before the write, since the page may have changed while it
    // was open. A second call during a running submission ends here.
    if (isSubmitting() || m_allocation.hasUnreadableField() || !m_tenant.activeTenancyId || !settlements)
        co_return;
    // While the settlement is booked the page cannot be left, so its answer reaches the page.
    setSubmitting(true);
    m_settleError.reset();
    refreshAllocationViews();

    // C++ does not allow co_await inside a catch handler, so the handler only sets this flag and
    // the reload happens after the try block.
    bool reload = false;
    try {
        const TenancySettlement settlement = co_await settlements->settleMoveOut(
            m_workspaceId, *m_tenant.activeTenancyId, m_moveOutDate.date(), m_allocation.lines(), m_settlementKey);
        m_settlement = settlement;
        // Submitting ends before render(), so the page is drawn in its final state; the early
        // return skips the error path below.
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
        // Other failures get a fixed message and no reload, so the figures stay as they were.
        m_settleError = QString::fromUtf8(kSettleFailedMessage);
    }
    if (reload)
        co_await load();
    // Held until load() has finished, so that no new confirmation can start while the figures are
    // being replaced.
    setSubmitting(false);
    refreshAllocationViews();
}
