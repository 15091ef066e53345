#include "features/rent/presentation/tenancy_rent_screen.h"

#include "core/widgets/app_button.h"
#include "features/rent/domain/due_share_message.h"
#include "features/rent/domain/tenancy_due_statement.h"
#include "features/rent/presentation/plan_move_out_dialog.h"
#include "features/rent/presentation/tenancy_ledger.h"
#include "features/rent/presentation/tenancy_ledger_repositories.h"
#include "platform/clock/clock.h"
#include "platform/ui/navigator.h"
#include "production/repositories/late_fee_failure.h"
#include "production/repositories/tenancy_failure.h"

namespace {

// The callbacks handed to the dialogs: plain functions over values, so nothing of the page is
// touched once a request is under way.

QCoro::Task<RentCharge> createRentCharge(std::shared_ptr<TenancyLedgerRepositories> repositories, QString workspaceId,
                                         QString tenancyId, NewRentCharge charge)
{
    co_return co_await repositories->rentCharges.createRentCharge(workspaceId, tenancyId, charge.amountMinorUnits,
                                                                  charge.dueDate);
}

QCoro::Task<OtherCharge> createOtherCharge(std::shared_ptr<TenancyLedgerRepositories> repositories, QString workspaceId,
                                           QString tenancyId, NewOtherCharge charge)
{
    co_return co_await repositories->otherCharges.createOtherCharge(workspaceId, tenancyId, charge.description,
                                                                    charge.amountMinorUnits, charge.chargeDate.date());
}

QCoro::Task<LateFeeRule> storeLateFeeRule(std::shared_ptr<TenancyLedgerRepositories> repositories, QString workspaceId,
                                          QString tenancyId, std::optional<LateFeeRule> current, LateFeeRuleTerms terms)
{
    if (current)
        co_return co_await repositories->lateFees.updateRule(current->id, terms.feeType, terms.feeValue,
                                                             terms.gracePeriodDays, terms.capMinorUnits);
    co_return co_await repositories->lateFees.createRule(workspaceId, tenancyId, terms.feeType, terms.feeValue,
                                                         terms.gracePeriodDays, terms.capMinorUnits);
}

// Records the payment with one allocation line per previewed entry above 0; the payment goes to
// `recorded`.
QCoro::Task<void> recordPaymentWithLines(std::shared_ptr<TenancyLedgerRepositories> repositories, QString workspaceId,
                                         QString tenancyId, QHash<QString, OutstandingChargeKind> kinds,
                                         RecordPaymentSubmission entry,
                                         std::shared_ptr<std::optional<Payment>> recorded)
{
    QList<PaymentAllocationLine> lines;
    for (const auto& [chargeRefId, amount] : entry.allocationsByChargeId) {
        if (amount <= 0)
            continue;
        const auto kind = kinds.constFind(chargeRefId);
        if (kind == kinds.constEnd())
            continue;
        lines.append(PaymentAllocationLine{payableChargeType(*kind), chargeRefId, amount});
    }
    *recorded = co_await repositories->payments.recordPaymentWithAllocations(
        workspaceId, tenancyId, entry.amountMinorUnits, entry.method, entry.paidAt, entry.referenceNote, lines,
        entry.paymentKey);
}

} // namespace

ScopedTask<> TenancyRentScreen::addCharge()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.addRentCharge)
        co_return;
    const qint64 defaultAmount = m_tenant.agreedRent ? *m_tenant.agreedRent * 100 : 0;
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    Openers::RentChargeSubmit submit = [repos, workspaceId, tenancyId](NewRentCharge charge) {
        return createRentCharge(repos, workspaceId, tenancyId, std::move(charge));
    };
    const std::optional<RentCharge> created = co_await m_openers.addRentCharge(this, defaultAmount, submit);
    if (!created)
        co_return;
    startLoad();
}

ScopedTask<> TenancyRentScreen::addOtherCharge()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.addOtherCharge)
        co_return;
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    Openers::OtherChargeSubmit submit = [repos, workspaceId, tenancyId](NewOtherCharge charge) {
        return createOtherCharge(repos, workspaceId, tenancyId, std::move(charge));
    };
    const std::optional<OtherCharge> created = co_await m_openers.addOtherCharge(this, submit);
    if (!created)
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
    const std::optional<LateFeeRule> current = m_ledger->rule;
    Openers::LateFeeRuleSubmit submit = [repos, workspaceId, tenancyId, current](LateFeeRuleTerms terms) {
        return storeLateFeeRule(repos, workspaceId, tenancyId, current, terms);
    };
    const std::optional<LateFeeRule> stored = co_await m_openers.lateFeeRule(this, current, submit);
    if (!stored)
        co_return;
    startLoad();
}

ScopedTask<> TenancyRentScreen::waiveLateFee(LateFeeCharge fee)
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.waiveLateFee)
        co_return;
    const QString workspaceId = m_workspaceId;
    const std::optional<QString> typed = co_await m_openers.waiveLateFee(this);
    if (!typed)
        co_return;
    const QString reason = typed->trimmed();
    if (reason.isEmpty())
        co_return;
    QString failure;
    try {
        co_await repos->lateFees.waiveCharge(workspaceId, fee.id, LateFeeAdjustmentReason::waived, reason);
    } catch (const LateFeeFailure& error) {
        failure = error.message();
    } catch (...) {
        failure = QString::fromUtf8(kGenericActionError);
    }
    if (!failure.isEmpty()) {
        showSnackBar(failure);
        co_return;
    }
    startLoad();
}

ScopedTask<> TenancyRentScreen::recordPayment()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.recordPayment)
        co_return;
    const QList<OutstandingChargeItem> items = outstandingItems();
    QHash<QString, OutstandingChargeKind> kinds;
    for (const OutstandingChargeItem& item : items)
        kinds.insert(item.chargeRefId, item.kind);
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    auto recorded = std::make_shared<std::optional<Payment>>();
    Openers::PaymentSubmit submit = [repos, workspaceId, tenancyId, kinds, recorded](RecordPaymentSubmission entry) {
        return recordPaymentWithLines(repos, workspaceId, tenancyId, kinds, std::move(entry), recorded);
    };

    const std::optional<bool> done = co_await m_openers.recordPayment(this, submit, items);
    if (done != true)
        co_return;
    co_await load();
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
    if (choice != PaymentSuccessAction::viewReceipt)
        co_return;
    co_await openPaymentDetails(payment);
}

ScopedTask<> TenancyRentScreen::openPaymentDetails(Payment payment)
{
    Navigator* nav = navigator();
    if (!m_openers.paymentDetails || !nav)
        co_return;
    const std::shared_ptr<PaymentDetailsLoader> loader = TenancyLedgerRepositories::sharedDetailsLoader(repositories());
    std::optional<PaymentDetailsData> cached;
    const auto found = m_detailsCache.constFind(payment.id);
    if (found != m_detailsCache.constEnd())
        cached = *found;
    // Nothing is reloaded when the details page closes.
    nav->push<bool>(m_openers.paymentDetails(payment, loader, cached));
}

void TenancyRentScreen::startSendDue()
{
    sendDue();
}

ScopedTask<> TenancyRentScreen::sendDue()
{
    if (m_sendingDue)
        co_return;
    m_sendingDue = true;
    m_sendDueButton->setBusy(true);
    co_await load();

    if (m_load.status() == LoadStatus::loaded) {
        try {
            const TenancyLedger& ledger = *m_ledger;
            const TenancyDueStatement statement =
                computeTenancyDue(ledger.allocations, Clock::now(), ledger.lateFees, ledger.otherCharges,
                                  ledger.rentCharges, ledger.utilityCharges, m_tenant);
            if (!statement.hasAnyDue()) {
                showSnackBar(QStringLiteral("Nothing due — this tenant has no outstanding balance."));
            } else if (m_shareDueMessage) {
                const ShareDueMessage share = m_shareDueMessage;
                const QString message = buildDueShareMessage(statement);
                const DueShareOutcome outcome = co_await share(message);
                if (outcome == DueShareOutcome::copiedToClipboard)
                    showSnackBar(QStringLiteral("Due message copied to clipboard."));
            }
        } catch (...) {
            // A failing share or clipboard ends the sending without a notice.
        }
    } else {
        // The refresh failed, or a later one (a refresh meanwhile) cut it short: nothing is shared.
        const QString error = m_load.status() == LoadStatus::error ? m_load.errorText() : QString();
        const QString text = error.isEmpty() ? QString::fromUtf8(kRefreshFailedMessage) : error;
        showSnackBar(text, QStringLiteral("Retry"), [this] { startSendDue(); });
    }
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
    QString notice = save ? QStringLiteral("Planned move-out saved.") : QStringLiteral("Planned move-out cleared.");
    try {
        co_await repos->tenancies.setPlannedMoveOutDate(save ? std::optional<QDate>(choice->date.date()) : std::nullopt,
                                                        tenancyId);
    } catch (const TenancyFailure& error) {
        notice = error.message();
    } catch (...) {
        notice = QString::fromUtf8(kGenericActionError);
    }
    showSnackBar(notice);
}

ScopedTask<> TenancyRentScreen::openMoveOutSettlement()
{
    Navigator* nav = navigator();
    if (!m_openers.moveOutSettlement || !nav)
        co_return;
    const std::optional<bool> settled = co_await nav->push<bool>(m_openers.moveOutSettlement(m_workspaceId, m_tenant));
    if (settled != true)
        co_return;
    // A completed settlement ends the tenancy: back to the rent overview, which reloads.
    dismiss();
}
