#include "features/rent/domain/no_receipt_for_payment_exception.h"
#include "features/rent/domain/payment_details.h"

#include "support/ledger_fixtures.h"

#include <QTest>

namespace {

Payment payment(qint64 amount)
{
    Payment p;
    p.id = QStringLiteral("pay-1");
    p.amountMinorUnits = amount;
    return p;
}

using fixtures::allocation;

RentCharge rent(const QString& id, const QDate& due, qint64 amount)
{
    return fixtures::rentCharge(id, QStringLiteral("tenancy"), due, amount);
}

UtilityCharge bill(const QString& chargeId, UtilityType type, UtilityBillingMode mode, const QDate& start,
                   const QDate& end)
{
    UtilityCharge b;
    b.id = QStringLiteral("bill-") + chargeId;
    b.chargeId = chargeId;
    b.utilityType = type;
    b.billingMode = mode;
    b.periodStart = start;
    b.periodEnd = end;
    b.totalAmountMinorUnits = 4321;
    b.previousReadingMilliUnits = 1000;
    b.currentReadingMilliUnits = 6500;
    b.rateMinorUnits = 800;
    return b;
}

PaymentDetailsLine lineWith(std::optional<BillingPeriod> period, qint64 allocated = 0, qint64 amount = 0,
                            qint64 paidToDate = 0)
{
    PaymentDetailsLine line;
    line.period = period;
    line.allocatedMinorUnits = allocated;
    line.chargeAmountMinorUnits = amount;
    line.paidToDateMinorUnits = paidToDate;
    return line;
}

} // namespace

Q_DECLARE_METATYPE(QList<PaymentDetailsLine>)
Q_DECLARE_METATYPE(std::optional<BillingPeriod>)

class TestPaymentDetails : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesEachAllocationToItsCharge()
    {
        PaymentDetailsCharges charges;
        charges.rentCharges = {rent("rc-1", QDate(2024, 2, 15), 50000), rent("rc-1", QDate(2024, 3, 15), 1)};
        // A ledger id found among the bills wins over a late fee with the same id.
        charges.utilityCharges = {
            bill("L-1", UtilityType::water, UtilityBillingMode::fixed, QDate(2024, 2, 1), QDate(2024, 2, 29)),
            bill("L-2", UtilityType::electricity, UtilityBillingMode::metered, QDate(2024, 2, 5), QDate(2024, 3, 4))};
        LateFeeCharge fee;
        fee.chargeId = QStringLiteral("L-1");
        fee.amountMinorUnits = 999;
        LateFeeCharge waived;
        waived.chargeId = QStringLiteral("L-3");
        waived.amountMinorUnits = 700;
        waived.adjustment = LateFeeAdjustment{};
        charges.lateFees = {fee, waived};
        OtherCharge other;
        other.chargeId = QStringLiteral("L-4");
        other.description = QStringLiteral("Broken window");
        other.amountMinorUnits = 2500;
        charges.otherCharges = {other};

        const QList<PaymentAllocation> allocations = {
            allocation("pay-1", "rc-1", std::nullopt, 30000),
            allocation("pay-2", "rc-1", std::nullopt, 20000), // another payment's
            allocation("pay-1", std::nullopt, "L-1", 4000),
            allocation("pay-1", std::nullopt, "L-2", 300),
            allocation("pay-1", std::nullopt, "L-3", 700), // waived after it was paid
            allocation("pay-1", std::nullopt, "L-4", 2500),
            allocation("pay-1", "rc-unknown", std::nullopt, 111), // not among the charges
            allocation("pay-1", std::nullopt, "L-unknown", 222),
            allocation("pay-1", std::nullopt, std::nullopt, 333),
        };
        const auto lines = matchPaymentAllocations(payment(0), allocations, charges);
        QCOMPARE(lines.size(), 5);

        const PendingPaymentDetailsLine& r = lines[0];
        QCOMPARE(r.line.chargeType, PayableChargeType::rent);
        QCOMPARE(r.rentChargeId, std::optional<QString>("rc-1"));
        QVERIFY(!r.ledgerChargeId);
        QCOMPARE(r.line.allocatedMinorUnits, 30000);
        QCOMPARE(r.line.chargeAmountMinorUnits, 50000); // the first charge with the id
        QCOMPARE(r.line.dueDate, std::optional(QDate(2024, 2, 15)));
        QCOMPARE(r.line.period->start, QDate(2024, 2, 1));
        QCOMPARE(r.line.period->end, QDate(2024, 2, 29));
        QCOMPARE(r.line.paidToDateMinorUnits, 0);

        const PaymentDetailsLine& water = lines[1].line;
        QCOMPARE(water.chargeType, PayableChargeType::utility);
        QCOMPARE(lines[1].ledgerChargeId, std::optional<QString>("L-1"));
        QCOMPARE(water.chargeAmountMinorUnits, 4321);
        QCOMPARE(water.utilityLabel, std::optional<QString>("Water"));
        QCOMPARE(water.billingModeLabel, std::optional<QString>("Fixed"));
        QCOMPARE(water.previousReadingMilliUnits, std::optional<qint64>(1000));
        QCOMPARE(water.currentReadingMilliUnits, std::optional<qint64>(6500));
        QCOMPARE(water.rateMinorUnits, std::optional<qint64>(800));
        QVERIFY(!water.fixedChargeMinorUnits);
        QVERIFY(!water.dueDate);

        const PaymentDetailsLine& power = lines[2].line;
        QCOMPARE(power.utilityLabel, std::optional<QString>("Electricity"));
        QCOMPARE(power.billingModeLabel, std::optional<QString>("Metered"));
        QCOMPARE(power.period->start, QDate(2024, 2, 5));
        QCOMPARE(power.period->end, QDate(2024, 3, 4));

        QCOMPARE(lines[3].line.chargeType, PayableChargeType::lateFee);
        QCOMPARE(lines[3].line.chargeAmountMinorUnits, 700);
        QVERIFY(!lines[3].line.period);

        QCOMPARE(lines[4].line.chargeType, PayableChargeType::other);
        QCOMPARE(lines[4].line.description, std::optional<QString>("Broken window"));
        QCOMPARE(lines[4].line.chargeAmountMinorUnits, 2500);
    }

    void unmatchedAllocationsCountAsUnallocated()
    {
        const QList<PaymentAllocation> allocations = {allocation("pay-1", "rc-unknown", std::nullopt, 4000)};
        PaymentDetailsData data;
        data.payment = payment(10000);
        for (const auto& pending : matchPaymentAllocations(data.payment, allocations, {}))
            data.lines << pending.line;
        QVERIFY(data.lines.isEmpty());
        QCOMPARE(data.totalAllocatedMinorUnits(), 0);
        QCOMPARE(data.unallocatedMinorUnits(), 10000);
        QVERIFY(!data.commonPeriod());
    }

    void totals()
    {
        PaymentDetailsData data;
        data.payment = payment(10000);
        data.lines = {lineWith(std::nullopt, 6000, 8000, 9000),  // over-paid by earlier payments: -1000
                      lineWith(std::nullopt, 3000, 5000, 3000)}; // 2000 still due
        QCOMPARE(data.totalAllocatedMinorUnits(), 9000);
        QCOMPARE(data.unallocatedMinorUnits(), 1000);
        QCOMPARE(data.remainingDueMinorUnits(), 1000);
        QCOMPARE(data.lines[0].chargeBalanceMinorUnits(), -1000);
    }

    void chargeFullyPaid_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("paidToDate");
        QTest::addColumn<bool>("fullyPaid");
        QTest::newRow("over-allocated") << qint64(5000) << qint64(5500) << true;
        QTest::newRow("exactly paid") << qint64(5000) << qint64(5000) << true;
        QTest::newRow("one paisa open") << qint64(5000) << qint64(4999) << false;
    }
    void chargeFullyPaid()
    {
        QFETCH(qint64, amount);
        QFETCH(qint64, paidToDate);
        QFETCH(bool, fullyPaid);
        QCOMPARE(lineWith(std::nullopt, 0, amount, paidToDate).chargeFullyPaid(), fullyPaid);
    }

    void commonPeriod_data()
    {
        QTest::addColumn<QList<PaymentDetailsLine>>("lines");
        QTest::addColumn<std::optional<BillingPeriod>>("expected");
        const BillingPeriod march = rentBillingPeriod(QDate(2026, 3, 10));
        const BillingPeriod shifted{QDate(2026, 3, 5), QDate(2026, 4, 4)};
        QTest::newRow("rent and a bill for the same month")
            << QList<PaymentDetailsLine>{lineWith(march), lineWith(std::nullopt),
                                         lineWith(BillingPeriod{QDate(2026, 3, 1), QDate(2026, 3, 31)})}
            << std::optional(march);
        QTest::newRow("a bill for 5 March to 4 April")
            << QList<PaymentDetailsLine>{lineWith(march), lineWith(shifted)} << std::optional<BillingPeriod>();
        QTest::newRow("differs only later")
            << QList<PaymentDetailsLine>{lineWith(march), lineWith(march), lineWith(shifted)}
            << std::optional<BillingPeriod>();
        QTest::newRow("no line with a period")
            << QList<PaymentDetailsLine>{lineWith(std::nullopt)} << std::optional<BillingPeriod>();
    }
    void commonPeriod()
    {
        QFETCH(QList<PaymentDetailsLine>, lines);
        QFETCH(std::optional<BillingPeriod>, expected);
        PaymentDetailsData data;
        data.lines = lines;
        const auto common = data.commonPeriod();
        QCOMPARE(common.has_value(), expected.has_value());
        if (expected)
            QVERIFY(common->sameAs(*expected));
    }

    void rentPeriods_data()
    {
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("leap February") << QDate(2024, 2, 15) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("December") << QDate(2025, 12, 31) << QDate(2025, 12, 1) << QDate(2025, 12, 31);
        QTest::newRow("first of the month") << QDate(2026, 1, 1) << QDate(2026, 1, 1) << QDate(2026, 1, 31);
    }
    void rentPeriods()
    {
        QFETCH(QDate, due);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const BillingPeriod period = rentBillingPeriod(due);
        QCOMPARE(period.start, start);
        QCOMPARE(period.end, end);
    }

    void noReceiptText()
    {
        QCOMPARE(QString::fromUtf8(NoReceiptForPaymentException().what()),
                 QStringLiteral("This payment has no receipt available (security deposit / credit adjustment "
                                "payments are never shown as tenant receipts)."));
    }
};

QTEST_GUILESS_MAIN(TestPaymentDetails)
#include "test_payment_details.moc"
