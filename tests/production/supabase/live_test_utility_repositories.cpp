// Utility configurations and bills against the local back end.

#include "production/repositories/utility_charge_failure.h"
#include "production/repositories/utility_config_failure.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"
#include "production/supabase/repositories/supabase_utility_config_repository.h"
#include "production/utility_billing_rules.h"

#include "support/await_task.h"
#include "support/failure_message.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"

#include <QTest>

// The slots work in the workspace that initTestCase seeds, except
// fixedConfigurationsBillThemselves, which makes its own. Each slot adds its own unit and lists
// rows by that unit, so the exact counts hold even though the other slots leave rows in the same
// workspace. Refusals go through failureMessage, which ties the sentence a user reads to the
// failure type and to a real refusal.
class LiveTestUtilityRepositories : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot by its name, once, before the tests. They all rely on m_owner.client
    // being set here, and most take their dates from m_today.
    void initTestCase()
    {
        m_owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("utilities"));
        m_today = LedgerSeed::businessToday();
    }

    void configurationsAreCreatedUpdatedAndListed()
    {
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-30), 1000000);
        SupabaseUtilityConfigRepository repository(*m_owner.client);
        // The four optional arguments at the end are meter number, rate, fixed charge and start of
        // automatic billing. Rate and fixed charge are both amounts in minor units, so swapping
        // them still compiles; here 850 is the rate and the fixed charge stays empty.
        const UtilityConfig electricity = awaitTask(repository.createConfig(
            m_owner.workspaceId, tenancy.unitId, UtilityType::electricity, UtilityBillingMode::metered,
            QStringLiteral("MTR-77"), qint64(850), std::nullopt, std::nullopt));
        QCOMPARE(electricity.utilityType, UtilityType::electricity);
        QCOMPARE(electricity.billingMode, UtilityBillingMode::metered);
        QCOMPARE(electricity.meterNumber, std::optional<QString>(QStringLiteral("MTR-77")));
        QCOMPARE(electricity.defaultRateMinorUnits, std::optional<qint64>(850));
        QVERIFY(!electricity.autoBillStartDate.has_value());

        const UtilityConfig water = awaitTask(
            repository.createConfig(m_owner.workspaceId, tenancy.unitId, UtilityType::water, UtilityBillingMode::fixed,
                                    std::nullopt, std::nullopt, qint64(30000), QDate(2025, 1, 1)));
        QCOMPARE(water.autoBillStartDate, std::optional<QDate>(QDate(2025, 1, 1)));

        const QList<UtilityConfig> listed = awaitTask(repository.getConfigs(m_owner.workspaceId, tenancy.unitId));
        QCOMPARE(listed.size(), 2);
        // Water was created second and is expected first, so the order of the list is checked as
        // well as its content.
        QCOMPARE(listed[0].id, water.id);
        QCOMPARE(listed[1].id, electricity.id);

        // An update replaces the optional fields as a whole: an empty argument clears the stored
        // value instead of keeping it. The meter number MTR-77 and the rate 850 set above are
        // therefore gone afterwards. The utility type is no argument of updateConfig and must come
        // back unchanged.
        const UtilityConfig changed = awaitTask(repository.updateConfig(
            electricity.id, UtilityBillingMode::fixed, std::nullopt, std::nullopt, qint64(50000), std::nullopt));
        QCOMPARE(changed.utilityType, UtilityType::electricity);
        QCOMPARE(changed.billingMode, UtilityBillingMode::fixed);
        QVERIFY(!changed.meterNumber.has_value());
        QVERIFY(!changed.defaultRateMinorUnits.has_value());
        QCOMPARE(changed.defaultFixedChargeMinorUnits, std::optional<qint64>(50000));

        // The water configuration made above is still active, so a second one for the same unit is
        // refused although its charge of 100 differs from 30000. This has to run before water is
        // archived below.
        QCOMPARE(failureMessage<UtilityConfigFailure>(repository.createConfig(
                     m_owner.workspaceId, tenancy.unitId, UtilityType::water, UtilityBillingMode::fixed, std::nullopt,
                     std::nullopt, qint64(100), std::nullopt)),
                 QStringLiteral("This unit already has an active configuration for that utility."));
        // Metered billing without a rate is refused. The mode and the empty rate travel in one
        // call, so this tests the combination and not a single field.
        QCOMPARE(
            failureMessage<UtilityConfigFailure>(repository.updateConfig(
                electricity.id, UtilityBillingMode::metered, std::nullopt, std::nullopt, std::nullopt, std::nullopt)),
            QStringLiteral("Enter the fields this billing mode needs: a rate for metered, or a fixed charge for "
                           "fixed."));
        // A rate is present this time, which satisfies the billing mode, so the sign of -5 is what
        // the back end objects to.
        QCOMPARE(failureMessage<UtilityConfigFailure>(repository.updateConfig(electricity.id,
                                                                              UtilityBillingMode::metered, std::nullopt,
                                                                              qint64(-5), std::nullopt, std::nullopt)),
                 QStringLiteral("Rate and fixed charge cannot be negative."));

        // The row is archived straight in the database, and the next read shows that getConfigs
        // leaves archived configurations out. Electricity must remain, which proves that the
        // filter works by row and not by unit.
        LiveClient::runSql(QStringLiteral("update public.utility_configs set archived_at = now() where id = :'id'"),
                           {{QStringLiteral("id"), water.id}});
        const QList<UtilityConfig> inUse = awaitTask(repository.getConfigs(m_owner.workspaceId, tenancy.unitId));
        QCOMPARE(inUse.size(), 1);
        QCOMPARE(inUse[0].id, electricity.id);
    }

    void billsAreCreatedCheckedAndListed()
    {
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-90), 1000000);
        SupabaseUtilityConfigRepository configs(*m_owner.client);
        SupabaseUtilityChargeRepository bills(*m_owner.client);
        // The bill below is given no meter number. This configuration supplies it, so it has to
        // exist before the bill is created.
        awaitTask(configs.createConfig(m_owner.workspaceId, tenancy.unitId, UtilityType::electricity,
                                       UtilityBillingMode::metered, QStringLiteral("EB-5"), qint64(825), std::nullopt,
                                       std::nullopt));
        // Readings are in thousandths of a unit: 1250500 - 1200000 = 50500, or 50.5 units, and
        // 50.5 * 825 = 41662.5 before the fixed charge of 5000. The half makes rounding matter:
        // the back end compares the total with the inputs, so the helper has to round as it does
        // or the bill is refused.
        const qint64 total = *calculateMeteredTotalMinorUnits(1250500, 1200000, 825, qint64(5000));
        const UtilityCharge march = awaitTask(bills.createCharge(m_owner.workspaceId, tenancy.unitId, tenancy.tenancyId,
                                                                 UtilityType::electricity, UtilityBillingMode::metered,
                                                                 QDate(2025, 3, 1), QDate(2025, 3, 31), qint64(1200000),
                                                                 qint64(1250500), qint64(825), qint64(5000), total));
        QCOMPARE(march.previousReadingMilliUnits, std::optional<qint64>(1200000));
        QCOMPARE(march.currentReadingMilliUnits, std::optional<qint64>(1250500));
        QCOMPARE(march.totalAmountMinorUnits, total);
        QCOMPARE(march.tenancyId, std::optional<QString>(tenancy.tenancyId));
        // EB-5 was never passed to createCharge; it was copied from the unit's electricity
        // configuration when the bill was made.
        QCOMPARE(march.meterNumberSnapshot, std::optional<QString>(QStringLiteral("EB-5")));
        QCOMPARE(march.status, std::optional<UtilityChargeStatus>(UtilityChargeStatus::unpaid));
        // A bill for a tenancy is also booked as a charge. vacantUnitBillHasNoTenancy checks the
        // opposite case.
        QVERIFY(march.chargeId.has_value());

        // A fixed bill carries neither readings nor a rate, and its total equals the fixed charge.
        // The empty inputs must come back empty and not as zero.
        const UtilityCharge water = awaitTask(bills.createCharge(
            m_owner.workspaceId, tenancy.unitId, tenancy.tenancyId, UtilityType::water, UtilityBillingMode::fixed,
            QDate(2025, 4, 1), QDate(2025, 4, 30), std::nullopt, std::nullopt, std::nullopt, qint64(30000), 30000));
        QVERIFY(!water.previousReadingMilliUnits.has_value());
        QVERIFY(!water.rateMinorUnits.has_value());

        const QList<UtilityCharge> all = awaitTask(bills.getCharges(m_owner.workspaceId, tenancy.unitId));
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].id, water.id);
        QCOMPARE(all[1].id, march.id);
        // With a utility type the list is narrowed to that type; without one, as above, both bills
        // of the unit are returned.
        const QList<UtilityCharge> electricity =
            awaitTask(bills.getCharges(m_owner.workspaceId, tenancy.unitId, UtilityType::electricity));
        QCOMPARE(electricity.size(), 1);
        QCOMPARE(electricity[0].id, march.id);

        // Builds a metered bill at rate 825 with no fixed charge, so the matching amount is
        // (current - previous) / 1000 * 825. It returns the task without awaiting it, because
        // failureMessage has to receive the failure. Each case below breaks one rule and keeps the
        // other inputs consistent.
        const auto metered = [&](QDate start, QDate end, qint64 previous, qint64 current, qint64 amount) {
            return bills.createCharge(m_owner.workspaceId, tenancy.unitId, tenancy.tenancyId, UtilityType::electricity,
                                      UtilityBillingMode::metered, start, end, previous, current, qint64(825),
                                      std::nullopt, amount);
        };
        // The amount is right, since 10 units * 825 = 8250. What clashes is the period, which the
        // March bill above already holds for this unit and utility.
        QCOMPARE(failureMessage<UtilityChargeFailure>(
                     metered(QDate(2025, 3, 1), QDate(2025, 3, 31), 1250500, 1260500, 8250)),
                 QStringLiteral("A bill for this billing period already exists."));
        // May is still free and the readings are in order, but 8251 is one more than 10 * 825 =
        // 8250. One minor unit of difference is enough to be refused.
        QCOMPARE(failureMessage<UtilityChargeFailure>(
                     metered(QDate(2025, 5, 1), QDate(2025, 5, 31), 1250500, 1260500, 8251)),
                 QStringLiteral("Something went wrong calculating this bill. Please try again."));
        // With the readings swapped the formula gives -10 * 825 = -8250. Passing that amount keeps
        // the total consistent, so the reading order is the rule that answers.
        QCOMPARE(failureMessage<UtilityChargeFailure>(
                     metered(QDate(2025, 5, 1), QDate(2025, 5, 31), 1260500, 1250500, -8250)),
                 QStringLiteral("Current reading cannot be less than the previous reading."));
        QCOMPARE(failureMessage<UtilityChargeFailure>(
                     metered(QDate(2025, 5, 31), QDate(2025, 5, 1), 1250500, 1260500, 8250)),
                 QStringLiteral("The billing period end date cannot be before the start date."));
        // The tenancy is left empty so that the unknown unit is the one reference that can fail.
        // The next case turns this round: a real unit with an unknown tenancy.
        QCOMPARE(failureMessage<UtilityChargeFailure>(
                     bills.createCharge(m_owner.workspaceId, LedgerSeed::unknownId(), std::nullopt, UtilityType::water,
                                        UtilityBillingMode::fixed, QDate(2025, 5, 1), QDate(2025, 5, 31), std::nullopt,
                                        std::nullopt, std::nullopt, qint64(100), 100)),
                 QStringLiteral("That unit could not be found. Please try again."));
        QCOMPARE(failureMessage<UtilityChargeFailure>(bills.createCharge(
                     m_owner.workspaceId, tenancy.unitId, LedgerSeed::unknownId(), UtilityType::water,
                     UtilityBillingMode::fixed, QDate(2025, 5, 1), QDate(2025, 5, 31), std::nullopt, std::nullopt,
                     std::nullopt, qint64(100), 100)),
                 QStringLiteral("That tenancy could not be found. Please try again."));

        // The outsider is signed in but does not belong to the owner's workspace, so the refusal
        // concerns membership and not a missing session.
        const auto outsider = LiveSignIn::newUserClient(QStringLiteral("utility-outsider"));
        SupabaseUtilityChargeRepository foreign(*outsider);
        QCOMPARE(failureMessage<UtilityChargeFailure>(foreign.generateDueCharges(m_owner.workspaceId)),
                 QStringLiteral("You don't have permission to do that in this workspace."));
    }

    // A unit without a tenancy can still be billed, but there is nobody to owe the amount, so no
    // charge is linked to the bill.
    void vacantUnitBillHasNoTenancy()
    {
        const QString unitId = LedgerSeed::addVacantUnit(m_owner.workspaceId);
        SupabaseUtilityChargeRepository bills(*m_owner.client);
        const UtilityCharge bill = awaitTask(bills.createCharge(
            m_owner.workspaceId, unitId, std::nullopt, UtilityType::water, UtilityBillingMode::fixed, QDate(2025, 6, 1),
            QDate(2025, 6, 30), std::nullopt, std::nullopt, std::nullopt, qint64(20000), 20000));
        QVERIFY(!bill.tenancyId.has_value());
        QVERIFY(!bill.chargeId.has_value());
    }

    void fixedConfigurationsBillThemselves()
    {
        // generateDueCharges works on a whole workspace. A fresh one keeps configurations of the
        // other slots out of the results, which must all have succeeded.
        auto owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("auto-bills"));
        // Automatic billing starts on the first day of the previous month, which makes two periods
        // due. If today is 20 March, start is 1 March, billing begins on 1 February, and the bills
        // are for February and March.
        const QDate start(m_today.year(), m_today.month(), 1);
        const auto tenancy = LedgerSeed::addTenancy(owner.workspaceId, start.addMonths(-1), 1000000);
        SupabaseUtilityConfigRepository configs(*owner.client);
        SupabaseUtilityChargeRepository bills(*owner.client);
        awaitTask(configs.createConfig(owner.workspaceId, tenancy.unitId, UtilityType::water, UtilityBillingMode::fixed,
                                       std::nullopt, std::nullopt, qint64(25000), start.addMonths(-1)));
        const QList<UtilityChargeGenerationResult> results = awaitTask(bills.generateDueCharges(owner.workspaceId));
        // The loop below would pass on an empty list, so this check has to come first.
        QVERIFY(!results.isEmpty());
        for (const UtilityChargeGenerationResult& result : results)
            QVERIFY(result.succeeded);
        const QList<UtilityCharge> booked = awaitTask(bills.getCharges(owner.workspaceId, tenancy.unitId));
        QCOMPARE(booked.size(), 2);
        // The newest period comes first, so the current month is at index 0.
        QCOMPARE(booked[0].periodStart, start);
        QCOMPARE(booked[0].totalAmountMinorUnits, 25000);
    }

private:
    // Filled by initTestCase and kept for the whole run, because the slots build their
    // repositories on its client.
    LedgerSeed::Owner m_owner;
    QDate m_today;
};

// No test needs a window, so the program runs on a QCoreApplication. The generated .moc file must
// be included after the class, because a class with Q_OBJECT is declared here in a source file.
QTEST_GUILESS_MAIN(LiveTestUtilityRepositories)
#include "live_test_utility_repositories.moc"
