/*
 * Runs the actions on a tenancy's money as coroutines of the rent page. Most follow one path:
 * check that there is an active tenancy, the repositories and an opener, copy the ids, open a
 * dialog with a submit callback that does the write, then reload the ledger if something was or
 * may have been written. A WriteOutcomeWatch around the callback remembers how the tries ended,
 * since a closed dialog alone does not tell. Recording a payment goes on to the success sheet and
 * the payment's details, while sending a due message reloads first so that it works from current
 * figures.
 */
#include "features/rent/presentation/tenancy_rent_screen.h"

#include "core/widgets/app_button.h"
#include "features/rent/domain/due_share_message.h"
#include "features/rent/domain/payment_allocation_lines.h"
#include "features/rent/domain/tenancy_due_statement.h"
#include "features/rent/presentation/plan_move_out_dialog.h"
#include "features/rent/presentation/tenancy_ledger.h"
#include "features/rent/presentation/tenancy_ledger_repositories.h"
#include "platform/clock/clock.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/failure_message.h"
#include "platform/ui/navigator.h"
#include "production/repositories/late_fee_failure.h"
#include "production/repositories/request_key.h"
#include "production/repositories/tenancy_failure.h"
#include "production/repositories/write_outcome_watch.h"

namespace {

// The callbacks handed to the dialogs: plain functions over values, so nothing of the page is
// touched once a request is under way. A write's key is made once for the dialog that asks for it
// and sent with every try from it.

QCoro::Task<RentCharge> createRentCharge(std::shared_ptr<TenancyLedgerRepositories> repositories, QString workspaceId,
                                         QString tenancyId, QString key, NewRentCharge charge)
{
    // The parameters are taken by value and so live in the coroutine's frame: the shared pointer
    // keeps the repositories there until the answer is in, even if the page has let go of them.
    co_return co_await repositories->rentCharges->createRentCharge(workspaceId, tenancyId, charge.amountMinorUnits,
                                                                   charge.dueDate, key);
}

QCoro::Task<OtherCharge> createOtherCharge(std::shared_ptr<TenancyLedgerRepositories> repositories, QString workspaceId,
                                           QString tenancyId, QString key, NewOtherCharge charge)
{
    // Only the calendar day of `chargeDate` is sent; its time of day is dropped.
    co_return co_await repositories->otherCharges->createOtherCharge(
        workspaceId, tenancyId, charge.description, charge.amountMinorUnits, charge.chargeDate.date(), key);
}

QCoro::Task<LateFeeRule> storeLateFeeRule(std::shared_ptr<TenancyLedgerRepositories> repositories, QString workspaceId,
                                          QString tenancyId, QString key, std::optional<LateFeeRule> current,
                                          LateFeeRuleTerms terms)
{
    // The rule known when the dialog was opened decides: with one, it is changed by its id and
    // `key` goes unused; without one, a new rule is created under `key`.
    if (current)
        co_return co_await repositories->lateFees->updateRule(current->id, terms.feeType, terms.feeValue,
                                                              terms.gracePeriodDays, terms.capMinorUnits);
    co_return co_await repositories->lateFees->createRule(workspaceId, tenancyId, terms.feeType, terms.feeValue,
                                                          terms.gracePeriodDays, terms.capMinorUnits, key);
}

using WaiveCall = std::function<QCoro::Task<LateFeeAdjustment>(QString reason)>;

// Records the payment with its allocation lines over the open items; the payment goes to
// `recorded`.
QCoro::Task<void> recordPaymentWithLines(std::shared_ptr<TenancyLedgerRepositories> repositories, QString workspaceId,
                                         QString tenancyId, QList<OutstandingChargeItem> items,
                                         RecordPaymentSubmission entry,
                                         std::shared_ptr<std::optional<Payment>> recorded)
{
    // The lines are worked out from the same items the entry was made over and go out in one call
    // with the payment. The key comes with the entry instead of being made by the page. If the
    // call throws, the assignment does not happen and `recorded` stays as it was.
    const QList<PaymentAllocationLine> lines = paymentAllocationLines(items, entry.allocationsByChargeId);
    *recorded = co_await repositories->payments->recordPaymentWithAllocations(
        workspaceId, tenancyId, entry.amountMinorUnits, entry.method, entry.paidAt, entry.referenceNote, lines,
        entry.paymentKey);
}

} // namespace

ScopedTask<QList<OutstandingChargeItem>>
TenancyRentScreen::reloadedItems(std::shared_ptr<QList<OutstandingChargeItem>> items)
{
    // The load has to end first, as outstandingItems() gives the open items of the ledger the page
    // holds. Writing them through `items` lets the submit callback, which shares that list, use
    // them on its next try.
    co_await load();
    *items = outstandingItems();
    co_return *items;
}

ScopedTask<> TenancyRentScreen::addCharge()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    // Without a tenancy, repositories or an opener the action ends silently, before any dialog is
    // shown. The other actions start with checks of the same kind.
    if (!m_tenant.activeTenancyId || !repos || !m_openers.addRentCharge)
        co_return;
    // The agreed rent is in whole rupees and the dialog takes paise: a rent of 12000 becomes
    // 1200000. Without an agreed rent the dialog starts from 0.
    const qint64 defaultAmount = m_tenant.agreedRent ? *m_tenant.agreedRent * 100 : 0;
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    WriteOutcomeWatch outcome;
    // `key` is made when the callback is created, not when it is called, so a second try from the
    // same dialog sends the same key. The callback captures copies and not `this`, so a running
    // request doesn't need the page.
    const Openers::RentChargeSubmit submit = outcome.watch(
        Openers::RentChargeSubmit([repos, workspaceId, tenancyId, key = newRequestKey()](NewRentCharge charge) {
            return createRentCharge(repos, workspaceId, tenancyId, key, std::move(charge));
        }));
    const std::optional<RentCharge> created = co_await m_openers.addRentCharge(this, defaultAmount, submit);
    // Left after a lost answer, the charge may be booked: the page shows what is.
    if (!created && !outcome.mayHaveWritten())
        co_return;
    // Not awaited: nothing in this action depends on the reloaded ledger.
    startLoad();
}

ScopedTask<> TenancyRentScreen::addOtherCharge()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.addOtherCharge)
        co_return;
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    WriteOutcomeWatch outcome;
    const Openers::OtherChargeSubmit submit = outcome.watch(
        Openers::OtherChargeSubmit([repos, workspaceId, tenancyId, key = newRequestKey()](NewOtherCharge charge) {
            return createOtherCharge(repos, workspaceId, tenancyId, key, std::move(charge));
        }));
    const std::optional<OtherCharge> created = co_await m_openers.addOtherCharge(this, submit);
    // An empty result alone doesn't prove that nothing was booked, so the page is left as it is
    // only when the watch also rules out a write.
    if (!created && !outcome.mayHaveWritten())
        co_return;
    startLoad();
}

ScopedTask<> TenancyRentScreen::configureLateFeeRule()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.lateFeeRule)
        co_return;
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    // Copied before the dialog opens. The same value fills the dialog and later chooses between
    // update and create, even if the ledger is reloaded in between.
    const std::optional<LateFeeRule> current = m_ledger->rule;
    WriteOutcomeWatch outcome;
    const Openers::LateFeeRuleSubmit submit = outcome.watch(Openers::LateFeeRuleSubmit(
        [repos, workspaceId, tenancyId, current, key = newRequestKey()](LateFeeRuleTerms terms) {
            return storeLateFeeRule(repos, workspaceId, tenancyId, key, current, terms);
        }));
    const std::optional<LateFeeRule> stored = co_await m_openers.lateFeeRule(this, current, submit);
    if (!stored && !outcome.mayHaveWritten())
        co_return;
    startLoad();
}

// `fee` is taken by value because the coroutine uses it after the dialog has closed, when a
// reference passed with a signal might no longer be valid.
ScopedTask<> TenancyRentScreen::waiveLateFee(LateFeeCharge fee)
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.waiveLateFee)
        co_return;
    const QString workspaceId = m_workspaceId;
    // This dialog gives back only the typed reason; the write follows below, outside it.
    const std::optional<QString> typed = co_await m_openers.waiveLateFee(this);
    if (!typed)
        co_return;
    // A reason of spaces alone is trimmed to nothing and ends the action like a cancelled dialog,
    // with no write and no notice.
    const QString reason = typed->trimmed();
    if (reason.isEmpty())
        co_return;
    // The page waives the fee itself, once: its notice says what came of it.
    WriteOutcomeWatch outcome;
    const WaiveCall waive =
        outcome.watch(WaiveCall([repos, workspaceId, feeId = fee.id, key = newRequestKey()](QString reason) {
            return repos->lateFees->waiveCharge(workspaceId, feeId, LateFeeAdjustmentReason::waived, reason, key);
        }));
    // Empty stands for success in both checks below, so each failure has to leave some text here.
    QString failure;
    try {
        co_await waive(reason);
    } catch (...) {
        failure = failureMessageOr<LateFeeFailure>(std::current_exception(), QString::fromUtf8(kGenericActionError));
    }
    // The two checks are independent. Success reloads without a notice, a refusal shows the notice
    // alone, and a lost answer does both.
    if (!failure.isEmpty())
        showSnackBar(failure);
    // After a lost answer the page shows whether the fee was waived.
    if (failure.isEmpty() || outcome.mayHaveWritten())
        startLoad();
}

ScopedTask<> TenancyRentScreen::recordPayment()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.recordPayment)
        co_return;
    const QList<OutstandingChargeItem> items = outstandingItems();
    // Shared by `submit` and `reload`. If an item offered at 5000 turns out to have 3000 left,
    // `reload` puts the new figure in here and the next submit builds its lines from 3000 and not
    // from the old snapshot in `items`.
    const auto offered = std::make_shared<QList<OutstandingChargeItem>>(items);
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    // The dialog answers only with a bool, so the payment itself comes back through this shared
    // slot.
    auto recorded = std::make_shared<std::optional<Payment>>();
    WriteOutcomeWatch outcome;
    const Openers::PaymentSubmit submit = outcome.watch(
        Openers::PaymentSubmit([repos, workspaceId, tenancyId, offered, recorded](RecordPaymentSubmission entry) {
            // `*offered` is copied into the request here, so a reload while it runs doesn't change
            // the items it works with.
            return recordPaymentWithLines(repos, workspaceId, tenancyId, *offered, std::move(entry), recorded);
        }));
    // Captures `this`, unlike `submit`, because it reloads the page's own ledger.
    const Openers::PaymentReload reload = [this, offered] { return reloadedItems(offered); };

    const std::optional<bool> done = co_await m_openers.recordPayment(this, submit, items, reload);
    // True both for false and for an empty optional, so a dialog that was simply closed takes this
    // path too.
    if (done != true) {
        // Left after a lost answer or a refusal for figures that changed: the page shows what is
        // booked now.
        if (outcome.mayHaveWritten() || outcome.lastRefusedForChangedFigures())
            startLoad();
        co_return;
    }
    // Awaited, unlike the reloads of the other actions, so the load has ended before the success
    // sheet opens.
    co_await load();
    // The dialog may report success without `submit` having stored a payment; there is then
    // nothing to show on the sheet.
    if (!recorded->has_value())
        co_return;
    co_await showPaymentSuccess(**recorded);
}

ScopedTask<> TenancyRentScreen::showPaymentSuccess(Payment payment)
{
    if (!m_openers.paymentSuccess)
        co_return;
    const std::optional<PaymentSuccessAction> choice =
        co_await m_openers.paymentSuccess(this, payment.amountMinorUnits);
    // Closing the sheet without a choice gives an empty optional, which also differs from
    // `viewReceipt`.
    if (choice != PaymentSuccessAction::viewReceipt)
        co_return;
    co_await openPaymentDetails(payment);
}

ScopedTask<> TenancyRentScreen::openPaymentDetails(Payment payment)
{
    Navigator* nav = navigator();
    if (!m_openers.paymentDetails || !nav)
        co_return;
    // Null when there are no repositories; the details page is still opened, with whatever
    // `cached` holds.
    const std::shared_ptr<PaymentDetailsLoader> loader = TenancyLedgerRepositories::sharedDetailsLoader(repositories());
    std::optional<PaymentDetailsData> cached;
    const auto found = m_detailsCache.constFind(payment.id);
    if (found != m_detailsCache.constEnd())
        cached = *found;
    // Nothing is reloaded when the details page closes.
    nav->push<bool>(m_openers.paymentDetails(payment, loader, cached));
}

// Lets a plain callback such as the "Retry" action start the coroutine without handling its task.
void TenancyRentScreen::startSendDue()
{
    sendDue();
}

ScopedTask<> TenancyRentScreen::sendDue()
{
    if (m_sendingDue)
        co_return;
    // Set before the first co_await, so a press during the reload already finds it and returns
    // above.
    m_sendingDue = true;
    m_sendDueButton->setBusy(true);
    co_await load();

    if (m_load.status() == LoadStatus::loaded) {
        try {
            // Read only up to the statement, before the share suspends, so a refresh during the
            // sharing has no effect on the message.
            const TenancyLedger& ledger = *m_ledger;
            const TenancyDueStatement statement =
                computeTenancyDue(ledger.allocations, Clock::now(), ledger.lateFees, ledger.otherCharges,
                                  ledger.rentCharges, ledger.utilityCharges, m_tenant);
            if (!statement.hasAnyDue()) {
                showSnackBar(QStringLiteral("Nothing due — this tenant has no outstanding balance."));
            } else if (m_shareDueMessage) {
                // The copy keeps the callable in this coroutine's frame for as long as its task is
                // awaited.
                const ShareDueMessage share = m_shareDueMessage;
                const QString message = buildDueShareMessage(statement);
                // Of the outcomes, only the copy to the clipboard gets a notice; the others end
                // quietly.
                const DueShareOutcome outcome = co_await share(message);
                if (outcome == DueShareOutcome::copiedToClipboard)
                    showSnackBar(QStringLiteral("Due message copied to clipboard."));
            }
        } catch (...) {
            logCaught("Sending a due reminder");
            // A failing share or clipboard ends the sending without a notice.
        }
    } else {
        // The refresh failed, or a later one (a refresh meanwhile) cut it short: nothing is shared.
        const QString error = m_load.status() == LoadStatus::error ? m_load.errorText() : QString();
        // A load that isn't in error, for example one still running because a newer refresh took
        // over, has no text of its own, so the general message is used.
        const QString text = error.isEmpty() ? QString::fromUtf8(kRefreshFailedMessage) : error;
        showSnackBar(text, QStringLiteral("Retry"), [this] { startSendDue(); });
    }
    // The branches above fall through to here. A co_return in one of them would leave the flag
    // set, and each later press would then do nothing.
    m_sendingDue = false;
    m_sendDueButton->setBusy(false);
}

ScopedTask<> TenancyRentScreen::planMoveOut()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !repos)
        co_return;
    const QString tenancyId = *m_tenant.activeTenancyId;
    const std::optional<PlanMoveOutChoice> choice = co_await PlanMoveOutDialog::show(this);
    if (!choice)
        co_return;
    const bool save = choice->action == PlanMoveOutChoice::Action::save;
    // Worded for success up front; the handlers below replace it, so exactly one notice is shown
    // at the end.
    QString notice = save ? QStringLiteral("Planned move-out saved.") : QStringLiteral("Planned move-out cleared.");
    try {
        // An empty date clears the plan. When saving, only the day of the chosen date is sent.
        co_await repos->tenancies->setPlannedMoveOutDate(
            save ? std::optional<QDate>(choice->date.date()) : std::nullopt, tenancyId);
    } catch (const TenancyFailure& error) {
        logCaught("Acting on a tenancy's rent");
        notice = error.message();
    } catch (...) {
        logCaught("Acting on a tenancy's rent");
        notice = QString::fromUtf8(kGenericActionError);
    }
    showSnackBar(notice);
}

ScopedTask<> TenancyRentScreen::openMoveOutSettlement()
{
    Navigator* nav = navigator();
    if (!m_openers.moveOutSettlement || !nav)
        co_return;
    // True only for a completed settlement; leaving the page early gives false or nothing, and
    // both go to the reload.
    const std::optional<bool> settled = co_await nav->push<bool>(m_openers.moveOutSettlement(m_workspaceId, m_tenant));
    if (settled != true) {
        // Left by Back: a settlement may have been booked there, or charges added for it.
        startLoad();
        co_return;
    }
    // A completed settlement ends the tenancy: back to the rent overview, which reloads.
    dismiss();
}
