#include "features/rent/presentation/tenancy_rent_actions.h"

#include "features/rent/domain/due_share_message.h"
#include "features/rent/domain/payment_allocation_lines.h"
#include "features/rent/domain/tenancy_due_statement.h"
#include "features/rent/presentation/plan_move_out_dialog.h"
#include "features/rent/presentation/tenancy_ledger.h"
#include "features/rent/presentation/tenancy_ledger_loader.h"
#include "features/rent/presentation/tenancy_ledger_repositories.h"
#include "platform/clock/clock.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/failure_message.h"
#include "platform/ui/page.h"
#include "production/repositories/late_fee_failure.h"
#include "production/repositories/request_key.h"
#include "production/repositories/tenancy_failure.h"
#include "production/repositories/write_outcome_watch.h"

namespace {

// The callbacks handed to the dialogs: plain functions over values, so nothing of the page is
// touched once a request is under way.

QCoro::Task<RentCharge> createRentCharge(std::shared_ptr<TenancyLedgerRepositories> repositories, QString workspaceId,
                                         QString tenancyId, QString key, NewRentCharge charge)
{
    co_return co_await repositories->rentCharges->createRentCharge(workspaceId, tenancyId, charge.amountMinorUnits,
                                                                   charge.dueDate, key);
}

QCoro::Task<OtherCharge> createOtherCharge(std::shared_ptr<TenancyLedgerRepositories> repositories, QString workspaceId,
                                           QString tenancyId, QString key, NewOtherCharge charge)
{
    co_return co_await repositories->otherCharges->createOtherCharge(
        workspaceId, tenancyId, charge.description, charge.amountMinorUnits, charge.chargeDate.date(), key);
}

QCoro::Task<LateFeeRule> storeLateFeeRule(std::shared_ptr<TenancyLedgerRepositories> repositories, QString workspaceId,
                                          QString tenancyId, QString key, std::optional<LateFeeRule> current,
                                          LateFeeRuleTerms terms)
{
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
    const QList<PaymentAllocationLine> lines = paymentAllocationLines(items, entry.allocationsByChargeId);
    *recorded = co_await repositories->payments->recordPaymentWithAllocations(
        workspaceId, tenancyId, entry.amountMinorUnits, entry.method, entry.paidAt, entry.referenceNote, lines,
        entry.paymentKey);
}

} // namespace

TenancyRentActions::TenancyRentActions(Page& page, QString workspaceId, Tenant tenant, ShareDueMessage shareDueMessage,
                                       TenancyRentOpeners openers, TenancyLedgerLoader& ledger, QObject* parent)
    : QObject(parent)
    , m_page(page)
    , m_workspaceId(std::move(workspaceId))
    , m_tenant(std::move(tenant))
    , m_shareDueMessage(std::move(shareDueMessage))
    , m_openers(std::move(openers))
    , m_ledger(ledger)
{
}

TaskScope& TenancyRentActions::tasks()
{
    return m_page.tasks();
}

ScopedTask<QList<OutstandingChargeItem>>
TenancyRentActions::reloadedItems(std::shared_ptr<QList<OutstandingChargeItem>> items)
{
    co_await m_ledger.load();
    *items = m_ledger.ledger().outstandingItems();
    co_return *items;
}

ScopedTask<> TenancyRentActions::addCharge()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = m_ledger.repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.addRentCharge)
        co_return;
    const qint64 defaultAmount = m_tenant.agreedRent ? *m_tenant.agreedRent * 100 : 0;
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    WriteOutcomeWatch outcome;
    const TenancyRentOpeners::RentChargeSubmit submit = outcome.watch(TenancyRentOpeners::RentChargeSubmit(
        [repos, workspaceId, tenancyId, key = newRequestKey()](NewRentCharge charge) {
            return createRentCharge(repos, workspaceId, tenancyId, key, std::move(charge));
        }));
    const std::optional<RentCharge> created = co_await m_openers.addRentCharge(&m_page, defaultAmount, submit);
    // Left after a lost answer, the charge may be booked: the page shows what is.
    if (!created && !outcome.mayHaveWritten())
        co_return;
    m_ledger.load();
}

ScopedTask<> TenancyRentActions::addOtherCharge()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = m_ledger.repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.addOtherCharge)
        co_return;
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    WriteOutcomeWatch outcome;
    const TenancyRentOpeners::OtherChargeSubmit submit = outcome.watch(TenancyRentOpeners::OtherChargeSubmit(
        [repos, workspaceId, tenancyId, key = newRequestKey()](NewOtherCharge charge) {
            return createOtherCharge(repos, workspaceId, tenancyId, key, std::move(charge));
        }));
    const std::optional<OtherCharge> created = co_await m_openers.addOtherCharge(&m_page, submit);
    if (!created && !outcome.mayHaveWritten())
        co_return;
    m_ledger.load();
}

ScopedTask<> TenancyRentActions::configureLateFeeRule()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = m_ledger.repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.lateFeeRule)
        co_return;
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    const std::optional<LateFeeRule> current = m_ledger.ledger().rule;
    WriteOutcomeWatch outcome;
    const TenancyRentOpeners::LateFeeRuleSubmit submit = outcome.watch(TenancyRentOpeners::LateFeeRuleSubmit(
        [repos, workspaceId, tenancyId, current, key = newRequestKey()](LateFeeRuleTerms terms) {
            return storeLateFeeRule(repos, workspaceId, tenancyId, key, current, terms);
        }));
    const std::optional<LateFeeRule> stored = co_await m_openers.lateFeeRule(&m_page, current, submit);
    if (!stored && !outcome.mayHaveWritten())
        co_return;
    m_ledger.load();
}

ScopedTask<> TenancyRentActions::waiveLateFee(LateFeeCharge fee)
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = m_ledger.repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.waiveLateFee)
        co_return;
    const QString workspaceId = m_workspaceId;
    const std::optional<QString> typed = co_await m_openers.waiveLateFee(&m_page);
    if (!typed)
        co_return;
    const QString reason = typed->trimmed();
    if (reason.isEmpty())
        co_return;
    // The page waives the fee itself, once: its notice says what came of it.
    WriteOutcomeWatch outcome;
    const WaiveCall waive =
        outcome.watch(WaiveCall([repos, workspaceId, feeId = fee.id, key = newRequestKey()](QString reason) {
            return repos->lateFees->waiveCharge(workspaceId, feeId, LateFeeAdjustmentReason::waived, reason, key);
        }));
    QString failure;
    try {
        co_await waive(reason);
    } catch (...) {
        failure = failureMessageOr<LateFeeFailure>(std::current_exception(), QString::fromUtf8(kGenericActionError));
    }
    if (!failure.isEmpty())
        m_page.showSnackBar(failure);
    // After a lost answer the page shows whether the fee was waived.
    if (failure.isEmpty() || outcome.mayHaveWritten())
        m_ledger.load();
}

ScopedTask<> TenancyRentActions::recordPayment()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = m_ledger.repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.recordPayment)
        co_return;
    const QList<OutstandingChargeItem> items = m_ledger.ledger().outstandingItems();
    const auto offered = std::make_shared<QList<OutstandingChargeItem>>(items);
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    auto recorded = std::make_shared<std::optional<Payment>>();
    WriteOutcomeWatch outcome;
    const TenancyRentOpeners::PaymentSubmit submit = outcome.watch(TenancyRentOpeners::PaymentSubmit(
        [repos, workspaceId, tenancyId, offered, recorded](RecordPaymentSubmission entry) {
            return recordPaymentWithLines(repos, workspaceId, tenancyId, *offered, std::move(entry), recorded);
        }));
    const TenancyRentOpeners::PaymentReload reload = [this, offered] { return reloadedItems(offered); };

    const std::optional<bool> done = co_await m_openers.recordPayment(&m_page, submit, items, reload);
    if (done != true) {
        // Left after a lost answer or a refusal for figures that changed: the page shows what is
        // booked now.
        if (outcome.mayHaveWritten() || outcome.lastRefusedForChangedFigures())
            m_ledger.load();
        co_return;
    }
    co_await m_ledger.load();
    if (!recorded->has_value())
        co_return;
    co_await showPaymentSuccess(**recorded);
}

ScopedTask<> TenancyRentActions::showPaymentSuccess(Payment payment)
{
    if (!m_openers.paymentSuccess)
        co_return;
    const std::optional<PaymentSuccessAction> choice =
        co_await m_openers.paymentSuccess(&m_page, payment.amountMinorUnits);
    if (choice != PaymentSuccessAction::viewReceipt)
        co_return;
    Q_EMIT receiptRequested(payment);
}

void TenancyRentActions::setSendingDue(bool sending)
{
    m_sendingDue = sending;
    Q_EMIT sendingDueChanged(sending);
}

ScopedTask<> TenancyRentActions::sendDue()
{
    if (m_sendingDue)
        co_return;
    setSendingDue(true);
    co_await m_ledger.load();

    if (m_ledger.status() == PageLoadStatus::loaded) {
        try {
            const TenancyLedger& ledger = m_ledger.ledger();
            const TenancyDueStatement statement =
                computeTenancyDue(ledger.allocations, Clock::now(), ledger.lateFees, ledger.otherCharges,
                                  ledger.rentCharges, ledger.utilityCharges, m_tenant);
            if (!statement.hasAnyDue()) {
                m_page.showSnackBar(QStringLiteral("Nothing due — this tenant has no outstanding balance."));
            } else if (m_shareDueMessage) {
                const ShareDueMessage share = m_shareDueMessage;
                const QString message = buildDueShareMessage(statement);
                const DueShareOutcome outcome = co_await share(message);
                if (outcome == DueShareOutcome::copiedToClipboard)
                    m_page.showSnackBar(QStringLiteral("Due message copied to clipboard."));
            }
        } catch (...) {
            logCaught("Sending a due reminder");
            // A failing share or clipboard ends the sending without a notice.
        }
    } else {
        // The refresh failed, or a later one (a refresh meanwhile) cut it short: nothing is shared.
        const QString error = m_ledger.status() == PageLoadStatus::error ? m_ledger.errorText() : QString();
        const QString text = error.isEmpty() ? QString::fromUtf8(kRefreshFailedMessage) : error;
        m_page.showSnackBar(text, QStringLiteral("Retry"), [this] { sendDue(); });
    }
    setSendingDue(false);
}

ScopedTask<> TenancyRentActions::planMoveOut()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = m_ledger.repositories();
    if (!m_tenant.activeTenancyId || !repos)
        co_return;
    const QString tenancyId = *m_tenant.activeTenancyId;
    const std::optional<PlanMoveOutChoice> choice = co_await PlanMoveOutDialog::show(&m_page);
    if (!choice)
        co_return;
    const bool save = choice->action == PlanMoveOutChoice::Action::save;
    QString notice = save ? QStringLiteral("Planned move-out saved.") : QStringLiteral("Planned move-out cleared.");
    try {
        co_await repos->tenancies->setPlannedMoveOutDate(
            save ? std::optional<QDate>(choice->date.date()) : std::nullopt, tenancyId);
    } catch (const TenancyFailure& error) {
        logCaught("Acting on a tenancy's rent");
        notice = error.message();
    } catch (...) {
        logCaught("Acting on a tenancy's rent");
        notice = QString::fromUtf8(kGenericActionError);
    }
    m_page.showSnackBar(notice);
}
