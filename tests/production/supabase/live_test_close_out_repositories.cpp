// Security deposits, move-out settlement and tenant credits against the local back end.

#include "production/repositories/security_deposit_failure.h"
#include "production/repositories/tenancy_settlement_failure.h"
#include "production/repositories/tenant_credit_failure.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_security_deposit_repository.h"
#include "production/supabase/repositories/supabase_tenancy_settlement_repository.h"
#include "production/supabase/repositories/supabase_tenant_credit_repository.h"

#include "support/await_task.h"
#include "support/failure_message.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"

#include <QTest>

// Runs the deposit, settlement and tenant credit repositories as a signed-in owner against a live
// back end, and compares both the returned values and the exact sentences of refusals. The two
// tests share one workspace, its client and one business date, but each seeds its own tenancy so
// that neither depends on the other's rows. Inside a test the order matters: an accepted write
// changes the balance or state that later checks count on, while a refused one must leave it as it
// was. Amounts are whole numbers of minor units throughout.
class LiveTestCloseOutRepositories : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("close-out"));
        // The dates in both tests are derived from this one value, so they stay consistent with
        // each other even if the run passes midnight.
        m_today = LedgerSeed::businessToday();
    }

    void depositMovementsAreRecordedAndSettled()
    {
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-200), 1000000);
        // Gives a unit that exists but belongs to another tenancy, so the refusal below is about
        // the pairing and not about an unknown id.
        const auto neighbour = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-200), 1000000);
        SupabaseSecurityDepositRepository repository(*m_owner.client);
        // A tenancy without a deposit is answered with an empty optional, not with a failure.
        QVERIFY(!awaitTask(repository.getDeposit(m_owner.workspaceId, tenancy.tenancyId)).has_value());

        // This refusal must book nothing: a row left behind would make the next createDeposit
        // fail, because a tenancy can hold only one deposit.
        QCOMPARE(failureMessage<SecurityDepositFailure>(
                     repository.createDeposit(m_owner.workspaceId, neighbour.unitId, tenancy.tenancyId, 3000000)),
                 QStringLiteral("That unit and tenancy do not match. Please try again."));
        const SecurityDeposit deposit =
            awaitTask(repository.createDeposit(m_owner.workspaceId, tenancy.unitId, tenancy.tenancyId, 3000000));
        QCOMPARE(deposit.agreedAmountMinorUnits, 3000000);
        QCOMPARE(deposit.state, SecurityDepositState::active);
        QCOMPARE(awaitTask(repository.getDeposit(m_owner.workspaceId, tenancy.tenancyId))->id, deposit.id);
        QCOMPARE(failureMessage<SecurityDepositFailure>(
                     repository.createDeposit(m_owner.workspaceId, tenancy.unitId, tenancy.tenancyId, 100)),
                 QStringLiteral("This tenancy already has a security deposit."));

        // The receipt lies 100 days back while the deduction and the refund share today's date, so
        // the list below shows both the order by date and the order within one date.
        const QDate received = m_today.addDays(-100);
        const SecurityDepositTransaction first = awaitTask(
            repository.addTransaction(m_owner.workspaceId, deposit.id, SecurityDepositTransactionType::received,
                                      3000000, received, std::nullopt));
        QCOMPARE(first.type, SecurityDepositTransactionType::received);
        QCOMPARE(first.transactionDate, received);
        QVERIFY(!first.reason.has_value());
        // Only the deduction is held to a reason here; the receipt above and the refunds below
        // pass none and are accepted. Had these 1000 been booked, the balance checked below would
        // be off by that amount.
        QCOMPARE(failureMessage<SecurityDepositFailure>(
                     repository.addTransaction(m_owner.workspaceId, deposit.id,
                                               SecurityDepositTransactionType::deduction, 1000, m_today, std::nullopt)),
                 QStringLiteral("Enter a reason for this deduction."));
        // Brings the balance from 3000000 to 2750000; the refund after it leaves 2700000.
        awaitTask(repository.addTransaction(m_owner.workspaceId, deposit.id, SecurityDepositTransactionType::deduction,
                                            250000, m_today, QStringLiteral("Broken window")));
        awaitTask(repository.addTransaction(m_owner.workspaceId, deposit.id, SecurityDepositTransactionType::refund,
                                            50000, m_today, std::nullopt));
        // One minor unit above the 2700000 that is left, which tests the limit at its edge.
        QCOMPARE(failureMessage<SecurityDepositFailure>(
                     repository.addTransaction(m_owner.workspaceId, deposit.id, SecurityDepositTransactionType::refund,
                                               2700001, m_today, std::nullopt)),
                 QStringLiteral("That amount is more than the current refundable balance."));

        // The latest date first, and on one date the newest first; archived movements are left out.
        QList<SecurityDepositTransaction> transactions = awaitTask(repository.getTransactions(deposit.id));
        // Three accepted movements; the refused deduction and the refused refund have left no row.
        QCOMPARE(transactions.size(), 3);
        QCOMPARE(transactions[0].type, SecurityDepositTransactionType::refund);
        QCOMPARE(transactions[1].reason, std::optional<QString>(QStringLiteral("Broken window")));
        QCOMPARE(transactions[2].type, SecurityDepositTransactionType::received);
        QCOMPARE(computeSecurityDepositBalance(transactions), 2700000);
        // Archives the 50000 refund directly in the table. The movement no longer counts, so the
        // balance goes back from 2700000 to 2750000.
        LiveClient::runSql(QStringLiteral("update public.security_deposit_transactions set archived_at = now() "
                                          "where security_deposit_id = :'d' and transaction_type = 'refund'"),
                           {{QStringLiteral("d"), deposit.id}});
        QCOMPARE(awaitTask(repository.getTransactions(deposit.id)).size(), 2);
        // The list has to be fetched again, because the final refund is computed from it on this
        // side. The earlier list still holds the archived refund and would give 2700000, leaving
        // 50000 behind and settle() refused.
        transactions = awaitTask(repository.getTransactions(deposit.id));

        // Settling needs a balance of zero. The refusal leaves the deposit active, so the refund
        // that follows can still be booked.
        QCOMPARE(failureMessage<SecurityDepositFailure>(repository.settle(deposit.id)),
                 QStringLiteral("This deposit still has a refundable balance — record a final deduction or refund "
                                "before settling."));
        // Refunds exactly what is left, 2750000, which is accepted only if the back end leaves the
        // archived refund out of its balance too.
        awaitTask(repository.addTransaction(m_owner.workspaceId, deposit.id, SecurityDepositTransactionType::refund,
                                            computeSecurityDepositBalance(transactions), m_today, std::nullopt));
        const SecurityDeposit settled = awaitTask(repository.settle(deposit.id));
        QCOMPARE(settled.state, SecurityDepositState::settled);
        // A receipt is tried because it takes nothing out: no balance limit could refuse it, so
        // the refusal comes from the settled state.
        QCOMPARE(
            failureMessage<SecurityDepositFailure>(repository.addTransaction(
                m_owner.workspaceId, deposit.id, SecurityDepositTransactionType::received, 100, m_today, std::nullopt)),
            QStringLiteral("This security deposit is already settled — no further transactions are allowed."));
    }

    // A tenancy that paid this month's rent in full moves out on the first day of the month: the
    // deposit pays an other charge, the rest is refunded and the overpaid rent becomes a credit.
    void moveOutIsPreviewedSettledAndRefusedAgain()
    {
        // The first of the month serves as due date, payment date and move-out date. It is never
        // later than today, so the rule against future move-outs does not get in the way.
        const QDate monthStart(m_today.year(), m_today.month(), 1);
        const qint64 rent = 3100000;
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, monthStart.addMonths(-1), rent, 1);
        SupabaseRentChargeRepository rentCharges(*m_owner.client);
        SupabaseOtherChargeRepository otherCharges(*m_owner.client);
        SupabasePaymentRepository payments(*m_owner.client);
        SupabaseSecurityDepositRepository deposits(*m_owner.client);
        SupabaseTenancySettlementRepository settlements(*m_owner.client);
        SupabaseTenantCreditRepository credits(*m_owner.client);

        const RentCharge current =
            awaitTask(rentCharges.createRentCharge(m_owner.workspaceId, tenancy.tenancyId, rent, monthStart));
        // The single line allocates the whole payment to the rent charge, so the current cycle is
        // paid in full before the tenant leaves and proration turns the excess into a credit.
        awaitTask(payments.recordPaymentWithAllocations(m_owner.workspaceId, tenancy.tenancyId, rent,
                                                        PaymentMethod::bank, QDateTime(monthStart, QTime(10, 0)),
                                                        std::nullopt, {{PayableChargeType::rent, current.id, rent}}));
        // The one charge left unpaid, and so the one the deposit can be applied to at move-out.
        const OtherCharge cleaning = awaitTask(otherCharges.createOtherCharge(
            m_owner.workspaceId, tenancy.tenancyId, QStringLiteral("Cleaning"), 300000, monthStart));
        const SecurityDeposit deposit =
            awaitTask(deposits.createDeposit(m_owner.workspaceId, tenancy.unitId, tenancy.tenancyId, 2000000));
        awaitTask(deposits.addTransaction(m_owner.workspaceId, deposit.id, SecurityDepositTransactionType::received,
                                          2000000, monthStart.addMonths(-1), std::nullopt));

        // The tenancy starts one month before monthStart, so this is the day before its first day.
        QCOMPARE(failureMessage<TenancySettlementFailure>(settlements.previewSettlement(
                     m_owner.workspaceId, tenancy.tenancyId, monthStart.addMonths(-1).addDays(-1))),
                 QStringLiteral("Move-out date can't be before this tenancy started."));
        QCOMPARE(failureMessage<TenancySettlementFailure>(
                     settlements.previewSettlement(m_owner.workspaceId, tenancy.tenancyId, m_today.addDays(10))),
                 QStringLiteral("Move-out date cannot be in the future. Settle on or after the actual move-out date."));
        QCOMPARE(failureMessage<TenancySettlementFailure>(
                     settlements.previewSettlement(m_owner.workspaceId, LedgerSeed::unknownId(), monthStart)),
                 QStringLiteral("That could not be found. Please try again."));

        // A preview settles nothing: the same tenancy and date are still accepted by settleMoveOut
        // below.
        const SettlementPreview preview =
            awaitTask(settlements.previewSettlement(m_owner.workspaceId, tenancy.tenancyId, monthStart));
        // Moving out on the first day costs one day of rent, rounded to the nearest minor unit by
        // adding half the divisor before the integer division. A month of 31 days gives 100000,
        // and one of 30 days gives (3100000 + 15) / 30 = 103333.
        const qint64 prorated = (rent + monthStart.daysInMonth() / 2) / monthStart.daysInMonth();
        QCOMPARE(preview.currentCycleDueDate, monthStart);
        QCOMPARE(preview.proratedCurrentCycleLiability, prorated);
        // More was paid than the prorated day costs, yet the remainder stops at zero; the excess
        // shows up as the credit, not as a negative amount here.
        QCOMPARE(preview.currentCycleRemaining, 0);
        QCOMPARE(preview.depositBalance, 2000000);

        // One minor unit above the 300000 owed for the cleaning.
        QCOMPARE(failureMessage<TenancySettlementFailure>(
                     settlements.settleMoveOut(m_owner.workspaceId, tenancy.tenancyId, monthStart,
                                               {DepositAllocationLine{cleaning.chargeId, 300001, false}})),
                 QStringLiteral("That amount is more than this charge's remaining outstanding balance."));
        // Together the two lines ask for 200000 of the 300000 owed, so the amounts would fit and
        // the refusal is about the repeated charge.
        QCOMPARE(failureMessage<TenancySettlementFailure>(
                     settlements.settleMoveOut(m_owner.workspaceId, tenancy.tenancyId, monthStart,
                                               {DepositAllocationLine{cleaning.chargeId, 100000, false},
                                                DepositAllocationLine{cleaning.chargeId, 100000, false}})),
                 QStringLiteral("That allocation was submitted twice — please reload and try again."));
        // A line without a charge id and with the flag set aims at the rent of the current cycle.
        // It is refused here although that charge exists, as it is already paid in full.
        QCOMPARE(
            failureMessage<TenancySettlementFailure>(settlements.settleMoveOut(
                m_owner.workspaceId, tenancy.tenancyId, monthStart, {DepositAllocationLine{std::nullopt, 1000, true}})),
            QStringLiteral("There is no current-cycle rent charge to apply a deposit to."));

        // Works only because the refused attempts above left the tenancy open. The deposit of
        // 2000000 pays the 300000 and the other 1700000 is refunded; the credit is 3000000 in a
        // month of 31 days.
        const TenancySettlement settlement =
            awaitTask(settlements.settleMoveOut(m_owner.workspaceId, tenancy.tenancyId, monthStart,
                                                {DepositAllocationLine{cleaning.chargeId, 300000, false}}));
        QCOMPARE(settlement.moveOutDate, monthStart);
        QCOMPARE(settlement.finalOtherMinorUnits, 300000);
        QCOMPARE(settlement.depositAppliedMinorUnits, 300000);
        QCOMPARE(settlement.depositRefundedMinorUnits, 1700000);
        QCOMPARE(settlement.tenantCreditIssuedMinorUnits, rent - prorated);

        const QList<SettlementStatementLine> lines =
            awaitTask(settlements.getStatementLines(m_owner.workspaceId, settlement.id));
        // Guards the reads from the end of the list below. The exact number of lines is
        // deliberately not fixed.
        QVERIFY(lines.size() >= 4);
        // It closes with the deposit refund and the credit, each on its own line: together they are
        // the settlement's net position.
        QCOMPARE(lines.at(lines.size() - 2).category, QStringLiteral("Net Position"));
        QCOMPARE(lines.at(lines.size() - 2).description, QStringLiteral("Refund to tenant"));
        // Money that goes to the tenant is negative in the statement, while the settlement itself
        // stores the refund as a positive amount.
        QCOMPARE(lines.at(lines.size() - 2).amountMinorUnits, -settlement.depositRefundedMinorUnits);
        QCOMPARE(lines.last().category, QStringLiteral("Net Position"));
        QCOMPARE(lines.last().description, QStringLiteral("Issued as a tenant credit — refund it from Tenant Credits"));
        QCOMPARE(lines.last().amountMinorUnits, -settlement.tenantCreditIssuedMinorUnits);
        // Adds up the net position lines; in a month of 31 days that is -1700000 - 3000000 =
        // -4700000.
        qint64 closing = 0;
        for (const SettlementStatementLine& line : lines) {
            if (line.category == QStringLiteral("Net Position"))
                closing += line.amountMinorUnits;
        }
        QCOMPARE(closing, settlement.netPositionMinorUnits);
        QCOMPARE(failureMessage<TenancySettlementFailure>(
                     settlements.getStatementLines(m_owner.workspaceId, LedgerSeed::unknownId())),
                 QStringLiteral("That could not be found. Please try again."));

        // An empty list of allocations rules out a refusal over a line, so only the settled state
        // can be the cause.
        QCOMPARE(failureMessage<TenancySettlementFailure>(
                     settlements.settleMoveOut(m_owner.workspaceId, tenancy.tenancyId, monthStart, {})),
                 QStringLiteral("This tenancy has already been settled."));
        // Settling the move-out closes the deposit as well, without a call to its own settle().
        QCOMPARE(awaitTask(deposits.getDeposit(m_owner.workspaceId, tenancy.tenancyId))->state,
                 SecurityDepositState::settled);

        // The overpaid rent is the tenant's credit, refunded in two parts.
        const std::optional<TenantCredit> credit = awaitTask(credits.getCredit(m_owner.workspaceId, tenancy.tenancyId));
        QVERIFY(credit.has_value());
        QCOMPARE(credit->state, TenantCreditState::active);
        bool listed = false;
        // The workspace may hold credits of other tenancies, so this one is looked for by its id
        // and not by position or count.
        for (const TenantCredit& each : awaitTask(credits.getCreditsForWorkspace(m_owner.workspaceId)))
            listed = listed || each.id == credit->id;
        QVERIFY(listed);
        const QList<TenantCreditTransaction> issued = awaitTask(credits.getTransactions(credit->id));
        QCOMPARE(issued.size(), 1);
        QCOMPARE(issued[0].type, TenantCreditTransactionType::issued);
        const qint64 remaining = issued[0].amountMinorUnits;
        QCOMPARE(remaining, rent - prorated);

        // One minor unit above the balance. This refusal and the two after it must book nothing,
        // or the transaction count at the end would not be 3.
        QCOMPARE(failureMessage<TenantCreditFailure>(
                     credits.refundCredit(m_owner.workspaceId, credit->id, remaining + 1, m_today, std::nullopt)),
                 QStringLiteral("That amount is more than this credit's remaining balance."));
        QCOMPARE(failureMessage<TenantCreditFailure>(
                     credits.refundCredit(m_owner.workspaceId, credit->id, 0, m_today, std::nullopt)),
                 QStringLiteral("Enter a valid amount."));
        QCOMPARE(failureMessage<TenantCreditFailure>(
                     credits.refundCredit(m_owner.workspaceId, LedgerSeed::unknownId(), 100, m_today, std::nullopt)),
                 QStringLiteral("That tenant credit could not be found. Please try again."));
        const TenantCreditTransaction part = awaitTask(
            credits.refundCredit(m_owner.workspaceId, credit->id, 100000, m_today, QStringLiteral("UPI to tenant")));
        QCOMPARE(part.type, TenantCreditTransactionType::refunded);
        QCOMPARE(part.amountMinorUnits, 100000);
        QCOMPARE(part.reason, std::optional<QString>(QStringLiteral("UPI to tenant")));
        // Takes the rest, 2900000 of 3000000 in a month of 31 days, and so brings the balance to
        // zero, which turns the credit's state to refunded.
        awaitTask(credits.refundCredit(m_owner.workspaceId, credit->id, remaining - 100000, m_today, std::nullopt));
        QCOMPARE(awaitTask(credits.getCredit(m_owner.workspaceId, tenancy.tenancyId))->state,
                 TenantCreditState::refunded);
        // The issue and the two accepted refunds.
        QCOMPARE(awaitTask(credits.getTransactions(credit->id)).size(), 3);

        const auto outsider = LiveSignIn::newUserClient(QStringLiteral("credit-outsider"));
        SupabaseTenantCreditRepository foreign(*outsider);
        // The credit is already used up, yet the outsider gets the permission sentence and not the
        // one about the balance, so membership is checked first and the answer tells nothing about
        // the credit.
        QCOMPARE(failureMessage<TenantCreditFailure>(
                     foreign.refundCredit(m_owner.workspaceId, credit->id, 1, m_today, std::nullopt)),
                 QStringLiteral("You don't have permission to do that in this workspace."));
    }

private:
    // The repositories in the tests hold on to this owner's client by reference; they are locals
    // of the tests, so the client outlives them.
    LedgerSeed::Owner m_owner;
    QDate m_today;
};

QTEST_GUILESS_MAIN(LiveTestCloseOutRepositories)
#include "live_test_close_out_repositories.moc"
