// The rows of the tenancy rent page: rent charges, late fees and payments.

#include "core/widgets/app_card.h"
#include "core/widgets/app_status_badge.h"
#include "features/rent/domain/payment_details.h"
#include "features/rent/domain/receipt_formatting.h"
#include "features/rent/presentation/widgets/late_fee_charge_row.h"
#include "features/rent/presentation/widgets/payment_history_row.h"
#include "features/rent/presentation/widgets/payment_status_chip.h"
#include "features/rent/presentation/widgets/rent_charge_row.h"
#include "features/utilities/presentation/widgets/utility_charge_row.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

Q_DECLARE_METATYPE(RentChargeStatus)
Q_DECLARE_METATYPE(AppStatus)
Q_DECLARE_METATYPE(LateFeeChargeStatus)
Q_DECLARE_METATYPE(PaymentMethod)

namespace {

const QDateTime kNow(QDate(2025, 3, 10), QTime(15, 30));

RentCharge rentCharge(QDate due, qint64 amount, RentChargeStatus status)
{
    RentCharge charge;
    charge.id = QStringLiteral("rc-1");
    charge.tenancyId = QStringLiteral("tn-1");
    charge.dueDate = due;
    charge.amountMinorUnits = amount;
    charge.status = status;
    return charge;
}

LateFeeCharge lateFee(LateFeeChargeStatus status, bool adjusted)
{
    LateFeeCharge fee;
    fee.id = QStringLiteral("lf-1");
    fee.chargeId = QStringLiteral("ch-1");
    fee.amountMinorUnits = 50000;
    fee.status = status;
    fee.createdAt = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
    if (adjusted)
        fee.adjustment = LateFeeAdjustment{};
    return fee;
}

Payment payment(std::optional<QString> note, PaymentMethod method = PaymentMethod::upi)
{
    Payment p;
    p.id = QStringLiteral("pay-1");
    p.tenancyId = QStringLiteral("tn-1");
    p.amountMinorUnits = 1234550;
    p.method = method;
    p.paidAt = QDateTime(QDate(2025, 3, 7), QTime(18, 5));
    p.referenceNote = std::move(note);
    return p;
}

QString labelText(const QWidget* parent, const char* name)
{
    const auto* label = parent->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("(none)");
}

QStringList labelTexts(const QWidget* parent, const char* name)
{
    QStringList texts;
    for (const QLabel* label : parent->findChildren<QLabel*>(QString::fromLatin1(name)))
        texts << label->text();
    return texts;
}

PaymentDetailsLine line(PayableChargeType type, qint64 allocated, qint64 amount, qint64 paidToDate)
{
    PaymentDetailsLine l;
    l.chargeType = type;
    l.allocatedMinorUnits = allocated;
    l.chargeAmountMinorUnits = amount;
    l.paidToDateMinorUnits = paidToDate;
    return l;
}

} // namespace

class TestLedgerRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rentChargeRow_data()
    {
        QTest::addColumn<QDate>("due");
        QTest::addColumn<RentChargeStatus>("stored");
        QTest::addColumn<qint64>("outstanding");
        QTest::addColumn<QString>("outstandingText");
        QTest::addColumn<AppStatus>("badge");

        QTest::newRow("due yesterday and pending reads overdue")
            << QDate(2025, 3, 9) << RentChargeStatus::pending << qint64(1500000)
            << QStringLiteral("₹15,000 outstanding") << AppStatus::overdue;
        QTest::newRow("due today stays pending") << QDate(2025, 3, 10) << RentChargeStatus::pending << qint64(1500000)
                                                 << QStringLiteral("₹15,000 outstanding") << AppStatus::pending;
        QTest::newRow("nothing outstanding is fully paid while the stored status lags")
            << QDate(2025, 3, 10) << RentChargeStatus::partial << qint64(0) << QStringLiteral("Fully paid")
            << AppStatus::partial;
        QTest::newRow("half a rupee outstanding rounds up")
            << QDate(2025, 3, 12) << RentChargeStatus::partial << qint64(50) << QStringLiteral("₹1 outstanding")
            << AppStatus::partial;
        QTest::newRow("paid") << QDate(2025, 2, 1) << RentChargeStatus::paid << qint64(0)
                              << QStringLiteral("Fully paid") << AppStatus::paid;
    }
    void rentChargeRow()
    {
        QFETCH(QDate, due);
        QFETCH(RentChargeStatus, stored);
        QFETCH(qint64, outstanding);
        QFETCH(QString, outstandingText);
        QFETCH(AppStatus, badge);

        RentChargeRow row(rentCharge(due, 1500000, stored), outstanding, kNow);
        QCOMPARE(row.dueDateText(), QStringLiteral("%1 %2 2025").arg(due.day()).arg(due.month() == 2 ? "Feb" : "Mar"));
        QCOMPARE(row.outstandingText(), outstandingText);
        QCOMPARE(row.amountText(), QStringLiteral("₹15,000"));
        QCOMPARE(row.badge()->status(), badge);
    }

    // A first part-period is named by its days; one of a single day by that day alone. The receipt's
    // form of a billing period (payment details, the payment card, the receipt PDF) follows the same
    // rule, and so does a utility bill's period.
    void periodTexts_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("rentRow");
        QTest::addColumn<QString>("billingPeriod");
        QTest::addColumn<QString>("billPeriod");
        QTest::newRow("one day") << QDate(2026, 12, 9) << QDate(2026, 12, 9)
                                 << QStringLiteral("9 Dec 2026 (first part-period)") << QStringLiteral("09/12/2026")
                                 << QStringLiteral("9 Dec");
        QTest::newRow("two days") << QDate(2026, 12, 9) << QDate(2026, 12, 10)
                                  << QStringLiteral("9 Dec 2026 – 10 Dec 2026 (first part-period)")
                                  << QStringLiteral("09/12/2026 - 10/12/2026") << QStringLiteral("9 Dec – 10 Dec");
        QTest::newRow("into the next year")
            << QDate(2025, 12, 16) << QDate(2026, 1, 4)
            << QStringLiteral("16 Dec 2025 – 4 Jan 2026 (first part-period)")
            << QStringLiteral("16/12/2025 - 04/01/2026") << QStringLiteral("16 Dec – 4 Jan");
    }
    void periodTexts()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, rentRow);
        QFETCH(QString, billingPeriod);
        QFETCH(QString, billPeriod);
        RentCharge charge = rentCharge(first, 15000, RentChargeStatus::pending);
        charge.firstPartPeriodEnd = last;
        QCOMPARE(RentChargeRow(charge, 15000, kNow).dueDateText(), rentRow);
        QCOMPARE(formatBillingPeriod(rentBillingPeriod(charge)), billingPeriod);

        UtilityCharge bill;
        bill.periodStart = first;
        bill.periodEnd = last;
        bill.billingMode = UtilityBillingMode::fixed;
        bill.totalAmountMinorUnits = 50000;
        QCOMPARE(UtilityChargeRow(bill).periodText(), billPeriod);
    }

    void lateFeeRow_data()
    {
        QTest::addColumn<LateFeeChargeStatus>("status");
        QTest::addColumn<bool>("adjusted");
        QTest::addColumn<QString>("amountText");
        QTest::addColumn<AppStatus>("badge");
        QTest::addColumn<bool>("canWaive");

        QTest::newRow("unpaid can be waived")
            << LateFeeChargeStatus::unpaid << false << QStringLiteral("₹500") << AppStatus::pending << true;
        QTest::newRow("partly paid cannot")
            << LateFeeChargeStatus::partial << false << QStringLiteral("₹500") << AppStatus::partial << false;
        QTest::newRow("paid") << LateFeeChargeStatus::paid << false << QStringLiteral("₹500") << AppStatus::paid
                              << false;
        QTest::newRow("waived is no longer owed")
            << LateFeeChargeStatus::unpaid << true << QStringLiteral("Waived — no longer owed") << AppStatus::paid
            << false;
    }
    void lateFeeRow()
    {
        QFETCH(LateFeeChargeStatus, status);
        QFETCH(bool, adjusted);
        QFETCH(QString, amountText);
        QFETCH(AppStatus, badge);
        QFETCH(bool, canWaive);

        int waived = 0;
        LateFeeChargeRow row(lateFee(status, adjusted), [&waived] { ++waived; });
        QCOMPARE(row.dateText(), QStringLiteral("5 Mar 2025"));
        QCOMPARE(row.amountText(), amountText);
        QCOMPARE(row.badge()->status(), badge);
        QCOMPARE(row.waiveButton() != nullptr, canWaive);
        if (canWaive) {
            QCOMPARE(row.waiveButton()->text(), QStringLiteral("Waive"));
            row.waiveButton()->click();
            QCOMPARE(waived, 1);
        }
    }

    void compactPaymentRow_data()
    {
        QTest::addColumn<std::optional<QString>>("note");
        QTest::addColumn<PaymentMethod>("method");
        QTest::addColumn<QString>("how");

        QTest::newRow("no note shows the method alone")
            << std::optional<QString>() << PaymentMethod::upi << QStringLiteral("UPI");
        QTest::newRow("with a note") << std::optional<QString>(QStringLiteral("Ref 42")) << PaymentMethod::bank
                                     << QStringLiteral("Bank transfer • Ref 42");
        QTest::newRow("cash") << std::optional<QString>() << PaymentMethod::cash << QStringLiteral("Cash");
        QTest::newRow("deposit applied") << std::optional<QString>() << PaymentMethod::securityDeposit
                                         << QStringLiteral("Deposit Applied");
        QTest::newRow("proration credit")
            << std::optional<QString>() << PaymentMethod::creditAdjustment << QStringLiteral("Proration Credit");
    }
    void compactPaymentRow()
    {
        QFETCH(std::optional<QString>, note);
        QFETCH(PaymentMethod, method);
        QFETCH(QString, how);

        int taps = 0;
        PaymentHistoryRow row(payment(note, method), std::nullopt, [&taps] { ++taps; });
        QVERIFY(!row.hasDetails());
        QCOMPARE(labelText(&row, "paymentDate"), QStringLiteral("07/03/2025"));
        QCOMPARE(labelText(&row, "paymentMethod"), how);
        QCOMPARE(labelText(&row, "paymentAmount"), QStringLiteral("₹12,345.50"));
        QTest::mouseClick(&row, Qt::LeftButton);
        QCOMPARE(taps, 0);
    }

    void paymentCardListsWhatThisPaymentApplied()
    {
        PaymentDetailsData details;
        details.payment = payment(QStringLiteral("UPI 77"));
        details.snapshot = PaymentReceiptSnapshot{QStringLiteral("R-1"), QStringLiteral("Asha Rao"),
                                                  QStringLiteral("Lake View"), QStringLiteral("A-101")};
        PaymentDetailsLine rent = line(PayableChargeType::rent, 1000000, 1500000, 1500000);
        rent.period = BillingPeriod{QDate(2025, 3, 1), QDate(2025, 3, 31)};
        PaymentDetailsLine power = line(PayableChargeType::utility, 234550, 300000, 234550);
        power.utilityLabel = QStringLiteral("Electricity");
        power.period = BillingPeriod{QDate(2025, 3, 1), QDate(2025, 3, 31)};
        details.lines = {rent, power};

        int taps = 0;
        PaymentHistoryRow row(details.payment, details, [&taps] { ++taps; });
        QVERIFY(row.hasDetails());
        QCOMPARE(labelText(&row, "paymentAmount"), QStringLiteral("₹12,345.50"));
        // The bill still has ₹654.50 to pay.
        QVERIFY(!row.findChild<PaymentStatusChip*>()->isPaid());
        QCOMPARE(row.findChild<PaymentStatusChip*>()->text(), QStringLiteral("PARTIAL"));
        QCOMPARE(labelText(&row, "billingPeriodCaption"), QStringLiteral("Billing Period"));
        QCOMPARE(labelText(&row, "billingPeriod"), QStringLiteral("01/03/2025 - 31/03/2025"));
        QCOMPARE(labelText(&row, "receiptTenant"), QStringLiteral("Asha Rao"));
        QCOMPARE(labelText(&row, "receiptUnit"), QStringLiteral("Lake View · A-101"));
        QCOMPARE(labelTexts(&row, "paymentLineLabel"),
                 (QStringList{QStringLiteral("Rent"), QStringLiteral("Electricity")}));
        QCOMPARE(labelTexts(&row, "paymentLineAmount"),
                 (QStringList{QStringLiteral("₹10,000.00"), QStringLiteral("₹2,345.50")}));
        QCOMPARE(labelText(&row, "paidOn"), QStringLiteral("Paid on 07/03/2025 · UPI"));
        QCOMPARE(labelText(&row, "viewDetails"), QStringLiteral("View details"));

        row.resize(480, row.sizeHint().height());
        QTest::mouseClick(row.card(), Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    void paymentCardOfSeveralPeriodsAndPaidCharges()
    {
        PaymentDetailsData details;
        details.payment = payment(std::nullopt, PaymentMethod::cash);
        PaymentDetailsLine march = line(PayableChargeType::rent, 500000, 500000, 500000);
        march.period = BillingPeriod{QDate(2025, 3, 1), QDate(2025, 3, 31)};
        PaymentDetailsLine april = line(PayableChargeType::rent, 500000, 500000, 500000);
        april.period = BillingPeriod{QDate(2025, 4, 1), QDate(2025, 4, 30)};
        PaymentDetailsLine fee = line(PayableChargeType::lateFee, 10000, 10000, 10000);
        PaymentDetailsLine other = line(PayableChargeType::other, 2000, 2000, 2000);
        PaymentDetailsLine unnamed = line(PayableChargeType::other, 1000, 1000, 1000);
        other.description = QStringLiteral("Broken window pane");
        PaymentDetailsLine utility = line(PayableChargeType::utility, 1000, 1000, 1000);
        details.lines = {march, april, fee, other, unnamed, utility};

        PaymentHistoryRow row(details.payment, details, {});
        QVERIFY(row.findChild<PaymentStatusChip*>()->isPaid());
        QCOMPARE(row.findChild<PaymentStatusChip*>()->text(), QStringLiteral("PAID ✓"));
        QCOMPARE(labelText(&row, "billingPeriod"), QStringLiteral("Multiple billing periods"));
        QCOMPARE(labelTexts(&row, "paymentLineLabel"),
                 (QStringList{QStringLiteral("Rent"), QStringLiteral("Rent"), QStringLiteral("Late Fee"),
                              QStringLiteral("Broken window pane"), QStringLiteral("Other Charge"),
                              QStringLiteral("Utility")}));
        QCOMPARE(labelText(&row, "paidOn"), QStringLiteral("Paid on 07/03/2025 · Cash"));
    }
};

QTEST_MAIN(TestLedgerRows)
#include "test_ledger_rows.moc"
