// Rent charges, other charges and late fees against the local back end.

#include "production/repositories/late_fee_failure.h"
#include "production/repositories/other_charge_failure.h"
#include "production/repositories/payment_failure.h"
#include "production/repositories/rent_charge_failure.h"
#include "production/supabase/repositories/supabase_late_fee_repository.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"

#include "support/await_task.h"
#include "support/failure_message.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"

#include <QTest>

namespace {

// The answer to a signed-in user who is not a member of the workspace, for creating a charge as
// well as for generating due ones.
const QString kPermission = QStringLiteral("You don't have permission to do that in this workspace.");

} // namespace

class LiveTestChargeRepositories : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. They share this owner's workspace and its rows pile up, so tests
    // on it count per tenancy or use a lower bound; those needing exact figures for a whole
    // workspace create their own owner.
    void initTestCase()
    {
        m_owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("charges"));
        // Read once, so all dates derived from it agree even if midnight passes during the run.
        m_today = LedgerSeed::businessToday();
    }

    void rentChargesAreCreatedAndListedLatestDueFirst()
    {
        const auto first = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-100), 1500000);
        const auto second = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-100), 900000);
        SupabaseRentChargeRepository repository(*m_owner.client);
        const RentCharge march =
            awaitTask(repository.createRentCharge(m_owner.workspaceId, first.tenancyId, 1500000, QDate(2025, 3, 5)));
        QCOMPARE(march.tenancyId, first.tenancyId);
        QCOMPARE(march.dueDate, QDate(2025, 3, 5));
        QCOMPARE(march.amountMinorUnits, 1500000);
        QCOMPARE(march.status, RentChargeStatus::pending);
        QVERIFY(march.chargeId.has_value());
        // The odd 50 at the end would reveal an amount that was rounded on its way to the database
        // and back.
        awaitTask(repository.createRentCharge(m_owner.workspaceId, first.tenancyId, 1500050, QDate(2025, 4, 5)));
        awaitTask(repository.createRentCharge(m_owner.workspaceId, second.tenancyId, 900000, QDate(2025, 3, 20)));

        // Limited to one tenancy, the list holds only its two charges, April before March although
        // March was created first.
        const QList<RentCharge> ofFirst = awaitTask(repository.getRentCharges(m_owner.workspaceId, first.tenancyId));
        QCOMPARE(ofFirst.size(), 2);
        QCOMPARE(ofFirst[0].dueDate, QDate(2025, 4, 5));
        QCOMPARE(ofFirst[0].amountMinorUnits, 1500050);
        QCOMPARE(ofFirst[1].id, march.id);

        QList<QDate> dueDates;
        // Without a tenancy id the charges of the whole workspace come back, so the second
        // tenancy's charge has to appear among them.
        for (const RentCharge& charge : awaitTask(repository.getRentCharges(m_owner.workspaceId)))
            dueDates << charge.dueDate;
        QVERIFY(dueDates.size() >= 3);
        // Read from the back, the dates must not fall, which means latest first from the front: 5
        // April, 20 March, 5 March. Equal dates are allowed.
        QVERIFY(std::is_sorted(dueDates.rbegin(), dueDates.rend()));
        QVERIFY(dueDates.contains(QDate(2025, 3, 20)));
    }

    void rentChargeRefusals()
    {
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-10), 1000000);
        SupabaseRentChargeRepository repository(*m_owner.client);
        // Zero is the first amount below the valid range and is refused before any charge is
        // booked.
        QCOMPARE(failureMessage<RentChargeFailure>(
                     repository.createRentCharge(m_owner.workspaceId, tenancy.tenancyId, 0, m_today)),
                 QStringLiteral("Enter a valid amount."));
        // The workspace is the owner's own, so this refusal is about the missing tenancy and not
        // about permission.
        QCOMPARE(failureMessage<RentChargeFailure>(
                     repository.createRentCharge(m_owner.workspaceId, LedgerSeed::unknownId(), 1000, m_today)),
                 QStringLiteral("That tenancy could not be found. Please try again."));

        // Signed in, but without a membership in the owner's workspace. Writing and generating are
        // refused with a sentence, while reading just gives an empty list.
        const auto outsider = LiveSignIn::newUserClient(QStringLiteral("outsider"));
        SupabaseRentChargeRepository foreign(*outsider);
        QCOMPARE(failureMessage<RentChargeFailure>(
                     foreign.createRentCharge(m_owner.workspaceId, tenancy.tenancyId, 1000, m_today)),
                 kPermission);
        QCOMPARE(failureMessage<RentChargeFailure>(foreign.generateDueCharges(m_owner.workspaceId)), kPermission);
        // Rows of another workspace are simply not visible.
        QVERIFY(awaitTask(foreign.getRentCharges(m_owner.workspaceId)).isEmpty());
    }

    void dueRentIsGeneratedOncePerCycle()
    {
        // A workspace of its own keeps the tenancy the only one in it, which the exact result
        // counts below rely on.
        auto owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("generation"));
        const auto tenancy = LedgerSeed::addTenancy(owner.workspaceId, m_today.addMonths(-2), 1200000);
        SupabaseRentChargeRepository repository(*owner.client);
        const QList<RentChargeGenerationResult> results = awaitTask(repository.generateDueCharges(owner.workspaceId));
        QCOMPARE(results.size(), 1);
        QVERIFY(results[0].succeeded);
        const int booked = int(awaitTask(repository.getRentCharges(owner.workspaceId, tenancy.tenancyId)).size());
        // Two months of tenancy give at least two charges. The exact number depends on today's
        // date, so it is kept for comparison instead of being written out.
        QVERIFY(booked >= 2);

        // The second run still reports one result for the tenancy, but books nothing new: the
        // number of charges stays as it was.
        QCOMPARE(awaitTask(repository.generateDueCharges(owner.workspaceId)).size(), 1);
        QCOMPARE(int(awaitTask(repository.getRentCharges(owner.workspaceId)).size()), booked);
    }

    void otherChargesAreCreatedAndListedLatestFirst()
    {
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-30), 1000000);
        SupabaseOtherChargeRepository repository(*m_owner.client);
        const OtherCharge painting = awaitTask(repository.createOtherCharge(
            m_owner.workspaceId, tenancy.tenancyId, QStringLiteral("Painting"), 250000, QDate(2025, 2, 1)));
        QCOMPARE(painting.description, QStringLiteral("Painting"));
        QCOMPARE(painting.amountMinorUnits, 250000);
        QCOMPARE(painting.chargeDate, QDate(2025, 2, 1));
        QVERIFY(!painting.chargeId.isEmpty());
        // Later in date than the painting, so it must come first in the list read back below.
        awaitTask(repository.createOtherCharge(m_owner.workspaceId, tenancy.tenancyId, QStringLiteral("Key copy"), 5050,
                                               QDate(2025, 6, 9)));

        const QList<OtherCharge> charges = awaitTask(repository.getCharges(m_owner.workspaceId, tenancy.tenancyId));
        QCOMPARE(charges.size(), 2);
        QCOMPARE(charges[0].description, QStringLiteral("Key copy"));
        QCOMPARE(charges[1].id, painting.id);
        // Without a tenancy: the charges of every tenancy of the workspace.
        const LedgerSeed::Tenancy other = LedgerSeed::addTenancy(m_owner.workspaceId, QDate(2025, 1, 1), 100000);
        awaitTask(
            repository.createOtherCharge(m_owner.workspaceId, other.tenancyId, QStringLiteral("Gate"), 300, m_today));
        // The new charge is found under its own tenancy only. The list for the whole workspace
        // then holds at least 2 + 1 = 3 charges.
        QCOMPARE(awaitTask(repository.getCharges(m_owner.workspaceId, other.tenancyId)).size(), 1);
        QVERIFY(awaitTask(repository.getCharges(m_owner.workspaceId)).size() >= 3);

        // A description of blanks alone counts as empty.
        QCOMPARE(failureMessage<OtherChargeFailure>(repository.createOtherCharge(m_owner.workspaceId, tenancy.tenancyId,
                                                                                 QStringLiteral("  "), 100, m_today)),
                 QStringLiteral("Enter a description for this charge."));
        QCOMPARE(failureMessage<OtherChargeFailure>(repository.createOtherCharge(m_owner.workspaceId, tenancy.tenancyId,
                                                                                 QStringLiteral("Broom"), 0, m_today)),
                 QStringLiteral("Enter a valid amount."));
        QCOMPARE(failureMessage<OtherChargeFailure>(repository.createOtherCharge(
                     m_owner.workspaceId, LedgerSeed::unknownId(), QStringLiteral("Broom"), 100, m_today)),
                 QStringLiteral("That tenancy could not be found. Please try again."));
    }

    void lateFeeRulesAreCreatedAndUpdated()
    {
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-30), 1000000);
        SupabaseLateFeeRepository repository(*m_owner.client);
        // A tenancy without a rule is a normal answer, an empty optional and not a failure.
        QVERIFY(!awaitTask(repository.getRule(tenancy.tenancyId)).has_value());

        const LateFeeRule rule = awaitTask(repository.createRule(m_owner.workspaceId, tenancy.tenancyId,
                                                                 LateFeeType::dailyInterest, 150, 5, std::nullopt));
        QCOMPARE(rule.feeType, LateFeeType::dailyInterest);
        QCOMPARE(rule.feeValue, 150);
        QCOMPARE(rule.gracePeriodDays, 5);
        QVERIFY(!rule.capMinorUnits.has_value());
        // A tenancy holds one rule at most, so even a rule of another fee type is refused and the
        // first has to be updated.
        QCOMPARE(failureMessage<LateFeeFailure>(repository.createRule(m_owner.workspaceId, tenancy.tenancyId,
                                                                      LateFeeType::flat, 100, 0, std::nullopt)),
                 QStringLiteral("This tenancy already has a late fee rule — edit it instead of creating a new one."));

        const LateFeeRule capped =
            awaitTask(repository.updateRule(rule.id, LateFeeType::percentage, 200, 3, qint64(50000)));
        QCOMPARE(capped.feeType, LateFeeType::percentage);
        QCOMPARE(capped.capMinorUnits, std::optional<qint64>(50000));
        // An update replaces the whole rule: passing no cap removes the 50000 set just before
        // instead of leaving it in place.
        const LateFeeRule uncapped =
            awaitTask(repository.updateRule(rule.id, LateFeeType::flat, 20000, 3, std::nullopt));
        QVERIFY(!uncapped.capMinorUnits.has_value());
        // Read back from the database, to show that the last update was stored and not merely
        // returned.
        QCOMPARE(awaitTask(repository.getRule(tenancy.tenancyId))->feeValue, 20000);

        // 91 is one day past the longest grace period allowed.
        QCOMPARE(
            failureMessage<LateFeeFailure>(repository.updateRule(rule.id, LateFeeType::flat, 100, 91, std::nullopt)),
            QStringLiteral("Grace period must be between 0 and 90 days."));
        QCOMPARE(failureMessage<LateFeeFailure>(repository.updateRule(rule.id, LateFeeType::flat, 0, 3, std::nullopt)),
                 QStringLiteral("Enter a fee amount or rate greater than zero."));
        // Zero is not a way to say "no cap"; that is what an empty optional is for, as in the
        // update above.
        QCOMPARE(failureMessage<LateFeeFailure>(repository.updateRule(rule.id, LateFeeType::flat, 100, 3, qint64(0))),
                 QStringLiteral("Enter a valid maximum amount, or leave it blank."));
    }

    void lateFeesAreGeneratedWaivedAndRefusedOnce()
    {
        // A separate workspace, because the fee counts below are exact and cover the whole
        // workspace.
        auto owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("late-fees"));
        const auto tenancy = LedgerSeed::addTenancy(owner.workspaceId, m_today.addDays(-90), 1000000);
        SupabaseLateFeeRepository lateFees(*owner.client);
        SupabaseRentChargeRepository rent(*owner.client);
        SupabasePaymentRepository payments(*owner.client);
        QVERIFY(awaitTask(lateFees.getCharges(owner.workspaceId)).isEmpty());

        // Two rents, 40 and 20 days past due. With a grace period of 0 both are late, so one fee
        // of 50000 is expected for each.
        awaitTask(rent.createRentCharge(owner.workspaceId, tenancy.tenancyId, 1000000, m_today.addDays(-40)));
        awaitTask(rent.createRentCharge(owner.workspaceId, tenancy.tenancyId, 1000000, m_today.addDays(-20)));
        // The rule has to exist before generateLateFees runs, as it sets the amount of the fees.
        awaitTask(lateFees.createRule(owner.workspaceId, tenancy.tenancyId, LateFeeType::flat, 50000, 0, std::nullopt));
        const QList<LateFeeGenerationResult> results = awaitTask(lateFees.generateLateFees(owner.workspaceId));
        // One result although two fees are booked, so the results must not be read as a count of
        // fees.
        QCOMPARE(results.size(), 1);
        QVERIFY(results[0].succeeded);

        const QList<LateFeeCharge> fees = awaitTask(lateFees.getCharges(owner.workspaceId, tenancy.tenancyId));
        QCOMPARE(fees.size(), 2);
        for (const LateFeeCharge& fee : fees) {
            QCOMPARE(fee.amountMinorUnits, 50000);
            QCOMPARE(fee.status, LateFeeChargeStatus::unpaid);
            QVERIFY(!fee.adjustment.has_value());
        }
        // Newest first, with equal times allowed, since both fees come from the same run.
        QVERIFY(fees[0].createdAt >= fees[1].createdAt);

        // These refer into the list read before the waiver, so they serve for their ids only; the
        // current state is read again into another list.
        const LateFeeCharge& waived = fees[0];
        const LateFeeCharge& paid = fees[1];
        awaitTask(lateFees.waiveCharge(owner.workspaceId, waived.id, LateFeeAdjustmentReason::waived,
                                       QStringLiteral("First time")));
        const QList<LateFeeCharge> after = awaitTask(lateFees.getCharges(owner.workspaceId));
        QCOMPARE(after.size(), 2);
        // A waived fee stays in the list and is marked by its adjustment. The comparison demands
        // one on the waived fee and none on the other.
        for (const LateFeeCharge& fee : after)
            QCOMPARE(fee.adjustment.has_value(), fee.id == waived.id);

        // One adjustment per fee is final; a second one is refused even with a new reason.
        QCOMPARE(failureMessage<LateFeeFailure>(lateFees.waiveCharge(
                     owner.workspaceId, waived.id, LateFeeAdjustmentReason::waived, QStringLiteral("Again"))),
                 QStringLiteral("This late fee has already been waived, reversed, or corrected."));
        // The fee is still open to a waiver, so the blank reason is the only cause of this
        // refusal.
        QCOMPARE(failureMessage<LateFeeFailure>(lateFees.waiveCharge(
                     owner.workspaceId, paid.id, LateFeeAdjustmentReason::waived, QStringLiteral(" "))),
                 QStringLiteral("Enter a reason."));

        // A waived fee can no longer be paid (the payment table has no sentence of its own for
        // that refusal); a fee that collected a payment can no longer be waived.
        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(failureMessage<PaymentFailure>(payments.recordPaymentWithAllocations(
                     owner.workspaceId, tenancy.tenancyId, 50000, PaymentMethod::cash, now, std::nullopt,
                     {PaymentAllocationLine{PayableChargeType::lateFee, waived.id, 50000}})),
                 QStringLiteral("Something went wrong recording this payment. Please try again."));
        // Paying 20000 of the 50000 is enough: the fee is only partly paid, yet the waiver below
        // is refused.
        awaitTask(payments.recordPaymentWithAllocations(
            owner.workspaceId, tenancy.tenancyId, 20000, PaymentMethod::upi, now, std::nullopt,
            {PaymentAllocationLine{PayableChargeType::lateFee, paid.id, 20000}}));
        QCOMPARE(failureMessage<LateFeeFailure>(lateFees.waiveCharge(
                     owner.workspaceId, paid.id, LateFeeAdjustmentReason::waived, QStringLiteral("Goodwill"))),
                 QStringLiteral("This late fee has already been paid and can no longer be waived."));

        // Generating again books no second fee for the same rent.
        awaitTask(lateFees.generateLateFees(owner.workspaceId));
        // Still two: the waived fee also counts as the fee for its rent, so waiving it does not
        // lead to a new one.
        QCOMPARE(awaitTask(lateFees.getCharges(owner.workspaceId)).size(), 2);
    }

private:
    // Filled in initTestCase, as is the date below, and only read by the tests afterwards.
    LedgerSeed::Owner m_owner;
    QDate m_today;
};

QTEST_GUILESS_MAIN(LiveTestChargeRepositories)
#include "live_test_charge_repositories.moc"
