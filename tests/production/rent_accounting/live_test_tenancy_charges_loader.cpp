// A tenancy's charges and their allocations read from the local back end: a tenancy with a charge
// of every kind, each partly paid, a late fee reversed after it was partly paid, a waived one, one
// still owed and partly paid, and bills of the same unit that are not the tenancy's (an earlier tenancy's, one without
// a tenancy).

#include "features/rent/presentation/tenancy_ledger_repositories.h"
#include "production/rent_accounting/tenancy_charges_loader.h"

#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"

#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// "amount@charge" for each allocation, in the order read.
QStringList allocated(const QList<PaymentAllocation>& allocations)
{
    // A rent allocation is shown with its rent charge's id, which is preferred when present;
    // otherwise the ledger charge's id is used. With neither, nothing follows the "@".
    QStringList shown;
    for (const PaymentAllocation& allocation : allocations)
        shown.append(QString::number(allocation.amountMinorUnits) + QLatin1Char('@') +
                     allocation.rentChargeId.value_or(allocation.chargeId.value_or(QString())));
    return shown;
}

// The billing period is 28 days, both ends counted: a bill ending 40 days ago starts 67 days ago.
// Without a tenancy id the bill belongs to the unit alone.
UtilityCharge addBill(UtilityChargeRepository& bills, const QString& workspaceId, const QString& unitId,
                      const std::optional<QString>& tenancyId, const QDate& periodEnd, qint64 total)
{
    return awaitTask(bills.createCharge(workspaceId, unitId, tenancyId, UtilityType::water, UtilityBillingMode::fixed,
                                        periodEnd.addDays(-27), periodEnd, std::nullopt, std::nullopt, std::nullopt,
                                        total, total));
}

} // namespace

// Lets the enum be a column of test data. It has to stand at global scope and before the class
// that uses it.
Q_DECLARE_METATYPE(LateFeeAllocations)

class LiveTestTenancyChargesLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The order matters: late fees are generated from the rent charges, the payment needs the
    // fees' ids, and the reversal must come after the payment for the reversed fee to have
    // collected money.
    void initTestCase()
    {
        m_owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("tenancy-charges"));
        // The repositories as the tenancy's pages hold them.
        m_repositories = std::make_unique<TenancyLedgerRepositories>(*m_owner.client);
        TenancyLedgerRepositories& repositories = *m_repositories;

        const QString ws = m_owner.workspaceId;
        const QDate today = LedgerSeed::businessToday();
        m_tenancy = LedgerSeed::addTenancy(ws, today.addDays(-100), 1000000);
        // The id is chosen here instead of by the database, so that the insert and the earlier
        // tenancy's bill can both use it.
        const QString earlierTenancyId = LedgerSeed::unknownId();
        // The earlier tenancy held the same unit and ended 101 days ago, the day before the
        // present one began, so the two do not overlap.
        LiveClient::runSql(
            QStringLiteral("insert into public.tenants (id, workspace_id, full_name) values (:'t', :'ws', 'Earlier');\n"
                           "insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, end_date, "
                           "agreed_rent_minor_units, state) values (:'e', :'ws', :'u', :'t', :'start', :'end', "
                           "900000, 'ended');\n"),
            {{QStringLiteral("ws"), ws},
             {QStringLiteral("u"), m_tenancy.unitId},
             {QStringLiteral("t"), LedgerSeed::unknownId()},
             {QStringLiteral("e"), earlierTenancyId},
             {QStringLiteral("start"), today.addDays(-400).toString(Qt::ISODate)},
             {QStringLiteral("end"), today.addDays(-101).toString(Qt::ISODate)}});

        // The three rents fell due 60, 30 and 15 days ago, all in the past, so that each one gets
        // a late fee. The three fees then end up reversed, waived and still owed.
        m_olderRent =
            awaitTask(repositories.rentCharges->createRentCharge(ws, m_tenancy.tenancyId, 1000000, today.addDays(-60)));
        m_newerRent =
            awaitTask(repositories.rentCharges->createRentCharge(ws, m_tenancy.tenancyId, 1000000, today.addDays(-30)));
        const RentCharge latestRent =
            awaitTask(repositories.rentCharges->createRentCharge(ws, m_tenancy.tenancyId, 1000000, today.addDays(-15)));
        m_bill =
            addBill(*repositories.utilityCharges, ws, m_tenancy.unitId, m_tenancy.tenancyId, today.addDays(-40), 50000);
        // These two bills share the unit but not the tenancy. They show that the loader sorts out
        // a unit's bills and does not take them all.
        addBill(*repositories.utilityCharges, ws, m_tenancy.unitId, earlierTenancyId, today.addDays(-120), 70000);
        addBill(*repositories.utilityCharges, ws, m_tenancy.unitId, std::nullopt, today.addDays(-160), 30000);
        m_other = awaitTask(repositories.otherCharges->createOtherCharge(
            ws, m_tenancy.tenancyId, QStringLiteral("Paint"), 30000, today.addDays(-20)));
        // The rule has to exist before the fees are generated.
        awaitTask(
            repositories.lateFees->createRule(ws, m_tenancy.tenancyId, LateFeeType::flat, 20000, 0, std::nullopt));
        awaitTask(repositories.lateFees->generateLateFees(ws));
        const QList<LateFeeCharge> fees = awaitTask(repositories.lateFees->getCharges(ws, m_tenancy.tenancyId));
        // One fee for each rent charge. If this fails, the rest of the set-up is skipped, and Qt
        // Test does not run the tests.
        QCOMPARE(fees.size(), 3);
        // Finds a fee by the rent charge it came from, so the order of the fees does not matter.
        // If none matches, it gives an empty fee instead of reading past the end of the list.
        const auto feeOn = [&fees](const RentCharge& rent) {
            const auto fee = std::find_if(fees.begin(), fees.end(), [&rent](const LateFeeCharge& each) {
                return each.sourceRentChargeId == rent.id;
            });
            return fee == fees.end() ? LateFeeCharge{} : *fee;
        };
        m_reversedFee = feeOn(m_olderRent);
        const LateFeeCharge waivedFee = feeOn(m_newerRent);
        m_owedFee = feeOn(latestRent);

        // The parts add up to the payment: 400,000 + 20,000 + 5,000 + 3,000 + 10,000 = 438,000.
        // The different amounts let the tests see which charge an allocation went to. The fee to
        // be waived gets nothing.
        awaitTask(repositories.payments->recordPaymentWithAllocations(
            ws, m_tenancy.tenancyId, 438000, PaymentMethod::upi, QDateTime(today.addDays(-10), QTime(10, 0)), {},
            {PaymentAllocationLine{PayableChargeType::rent, m_olderRent.id, 400000},
             PaymentAllocationLine{PayableChargeType::utility, m_bill.id, 20000},
             PaymentAllocationLine{PayableChargeType::lateFee, m_reversedFee.id, 5000},
             PaymentAllocationLine{PayableChargeType::lateFee, m_owedFee.id, 3000},
             PaymentAllocationLine{PayableChargeType::other, m_other.id, 10000}}));
        awaitTask(repositories.lateFees->waiveCharge(ws, waivedFee.id, LateFeeAdjustmentReason::waived,
                                                     QStringLiteral("Once")));
        // A fee that collected money is reversed at the back end only, never by a waiver.
        LiveClient::runSql(QStringLiteral("insert into public.late_fee_adjustments (workspace_id, late_fee_charge_id, "
                                          "reason_code, reason) values (:'ws', :'f', 'reversed', 'Charged in error')"),
                           {{QStringLiteral("ws"), ws}, {QStringLiteral("f"), m_reversedFee.id}});
    }

    // The two rows differ only in the late fee allocations asked for; every other expectation in
    // the test holds for both.
    void readsEveryKindWithItsAllocations_data()
    {
        QTest::addColumn<LateFeeAllocations>("lateFeeAllocations");
        QTest::addColumn<QStringList>("lateFeePaid");
        // %1 is the reversed fee's charge, %2 the fee still owed.
        QTest::newRow("every fee's allocations")
            << LateFeeAllocations::everyFee << QStringList{QStringLiteral("5000@%1"), QStringLiteral("3000@%2")};
        // The reversed fee's 5,000 drops out because that fee has an adjustment. The waived fee
        // has no allocation in either row.
        QTest::newRow("unadjusted fees' only")
            << LateFeeAllocations::unadjustedFees << QStringList{QStringLiteral("3000@%2")};
    }
    void readsEveryKindWithItsAllocations()
    {
        QFETCH(LateFeeAllocations, lateFeeAllocations);
        QFETCH(QStringList, lateFeePaid);
        // The payment named the fees by their own ids, but the allocations come back with the ids
        // of the fees' ledger charges, so chargeId is filled in here.
        for (QString& line : lateFeePaid)
            line.replace(QStringLiteral("%1"), m_reversedFee.chargeId)
                .replace(QStringLiteral("%2"), m_owedFee.chargeId);

        const TenancyCharges charges =
            awaitTask(loader().load(m_owner.workspaceId, m_tenancy.tenancyId, m_tenancy.unitId, lateFeeAllocations));

        QCOMPARE(charges.rentCharges.size(), 3);
        // One allocation for three rent charges: only the oldest was paid towards.
        QCOMPARE(allocated(charges.rentAllocations), QStringList{QStringLiteral("400000@") + m_olderRent.id});
        // Of the unit's three bills only the tenancy's, which alone carries a ledger charge of it.
        QCOMPARE(charges.utilityCharges.size(), 1);
        QCOMPARE(charges.utilityCharges[0].id, m_bill.id);
        // The bill's ledger charge id is optional and is read here without a check, which relies
        // on the tenancy's own bill having one.
        QCOMPARE(allocated(charges.utilityAllocations), QStringList{QStringLiteral("20000@") + *m_bill.chargeId});
        // Every fee is read, the reversed and the waived one marked as adjusted.
        QCOMPARE(charges.lateFees.size(), 3);
        // The count is 2 in both rows: the option narrows the allocations, not the list of fees.
        int adjusted = 0;
        for (const LateFeeCharge& fee : charges.lateFees)
            adjusted += fee.adjustment ? 1 : 0;
        QCOMPARE(adjusted, 2);
        // Both lists are sorted, so the test does not depend on the order in which the fees'
        // allocations are read.
        QStringList feesPaid = allocated(charges.lateFeeAllocations);
        feesPaid.sort();
        lateFeePaid.sort();
        QCOMPARE(feesPaid, lateFeePaid);
        QCOMPARE(charges.otherCharges.size(), 1);
        QCOMPARE(allocated(charges.otherAllocations), QStringList{QStringLiteral("10000@") + m_other.chargeId});
        // Not sorted, so this also fixes the order of the joined list: rent, utility, late fees,
        // other.
        QCOMPARE(allocated(charges.allAllocations()), allocated(charges.rentAllocations + charges.utilityAllocations +
                                                                charges.lateFeeAllocations + charges.otherAllocations));
    }

    // Without a unit no bill is read, and the other kinds are as with one.
    void withoutAUnitTheTenancyHasNoBills()
    {
        // Bills are looked up by unit, so without one even the tenancy's own bill stays out, along
        // with the 20,000 paid towards it.
        const TenancyCharges charges = awaitTask(
            loader().load(m_owner.workspaceId, m_tenancy.tenancyId, std::nullopt, LateFeeAllocations::unadjustedFees));
        QVERIFY(charges.utilityCharges.isEmpty());
        QVERIFY(charges.utilityAllocations.isEmpty());
        QCOMPARE(charges.rentCharges.size(), 3);
        // The 400,000 paid towards the oldest rent, as when a unit is given.
        QCOMPARE(charges.rentAllocations.size(), 1);
        QCOMPARE(charges.otherAllocations.size(), 1);
    }

private:
    // The loader is a temporary over the shared repositories, so the callers await its task in the
    // statement that creates it.
    TenancyChargesLoader loader()
    {
        TenancyLedgerRepositories& repositories = *m_repositories;
        return TenancyChargesLoader(*repositories.rentCharges, *repositories.allocations, *repositories.utilityCharges,
                                    *repositories.lateFees, *repositories.otherCharges);
    }

    // Members are destroyed in reverse order, so the repositories go before the owner whose client
    // they were built on. Keep the owner declared above them.
    LedgerSeed::Owner m_owner;
    LedgerSeed::Tenancy m_tenancy;
    std::unique_ptr<TenancyLedgerRepositories> m_repositories;
    RentCharge m_olderRent;
    RentCharge m_newerRent;
    UtilityCharge m_bill;
    OtherCharge m_other;
    // Both fees were copied before the payment and the adjustments, so these copies do not show
    // their later state. The tests use only their ids.
    LateFeeCharge m_reversedFee;
    LateFeeCharge m_owedFee;
};

QTEST_GUILESS_MAIN(LiveTestTenancyChargesLoader)
#include "live_test_tenancy_charges_loader.moc"
