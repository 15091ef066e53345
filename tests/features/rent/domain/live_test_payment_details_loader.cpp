// Details of payments read from the local back end: a payment split over rent and an other
// charge, one without allocations and one that has no receipt.

#include "features/rent/domain/no_receipt_for_payment_exception.h"
#include "features/rent/domain/payment_details_loader.h"
#include "production/supabase/repositories/supabase_late_fee_repository.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"
#include "production/supabase/repositories/supabase_payment_receipt_snapshot_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"

#include "support/await_task.h"
#include "support/ledger_seed.h"

#include <QTest>

#include <algorithm>
#include <memory>

class LiveTestPaymentDetailsLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("payment-details"));
        SupabaseClient& client = *m_owner.client;
        m_allocations = std::make_unique<SupabasePaymentAllocationRepository>(client);
        m_snapshots = std::make_unique<SupabasePaymentReceiptSnapshotRepository>(client);
        m_tenancies = std::make_unique<SupabaseTenancyRepository>(client);
        m_rentCharges = std::make_unique<SupabaseRentChargeRepository>(client);
        m_utilityCharges = std::make_unique<SupabaseUtilityChargeRepository>(client);
        m_lateFees = std::make_unique<SupabaseLateFeeRepository>(client);
        m_otherCharges = std::make_unique<SupabaseOtherChargeRepository>(client);
        m_payments = std::make_unique<SupabasePaymentRepository>(client);
        m_tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, QDate(2025, 1, 1), 1500000);
    }

    void paymentSplitOverRentAndAnOtherCharge()
    {
        const QString ws = m_owner.workspaceId;
        const RentCharge rent =
            awaitTask(m_rentCharges->createRentCharge(ws, m_tenancy.tenancyId, 1500000, QDate(2025, 2, 15)));
        const OtherCharge repair = awaitTask(m_otherCharges->createOtherCharge(
            ws, m_tenancy.tenancyId, QStringLiteral("Tap repair"), 45050, QDate(2025, 2, 20)));
        // An earlier payment on the same rent, which counts in its paid-to-date sum.
        awaitTask(m_payments->recordPaymentWithAllocations(
            ws, m_tenancy.tenancyId, 500000, PaymentMethod::cash, QDateTime(QDate(2025, 2, 16), QTime(10, 0)), {},
            {PaymentAllocationLine{PayableChargeType::rent, rent.id, 500000}}));
        const Payment payment = awaitTask(m_payments->recordPaymentWithAllocations(
            ws, m_tenancy.tenancyId, 1100000, PaymentMethod::upi, QDateTime(QDate(2025, 2, 25), QTime(18, 5)),
            QStringLiteral("UPI 77"),
            {PaymentAllocationLine{PayableChargeType::rent, rent.id, 1000000},
             PaymentAllocationLine{PayableChargeType::other, repair.id, 45050}}));

        const PaymentDetailsData data = awaitTask(loader().load(payment));

        QCOMPARE(data.payment.id, payment.id);
        QVERIFY(!data.snapshot.receiptNumber.isEmpty());
        QCOMPARE(data.snapshot.tenantName, QStringLiteral("Asha Rao"));
        QCOMPARE(data.lines.size(), 2);
        // The back end returns a payment's allocations in no fixed order.
        QList<PaymentDetailsLine> lines = data.lines;
        std::sort(lines.begin(), lines.end(), [](const PaymentDetailsLine& a, const PaymentDetailsLine& b) {
            return a.chargeType == PayableChargeType::rent && b.chargeType != PayableChargeType::rent;
        });

        const PaymentDetailsLine& rentLine = lines[0];
        QCOMPARE(rentLine.chargeType, PayableChargeType::rent);
        QCOMPARE(rentLine.allocatedMinorUnits, 1000000);
        QCOMPARE(rentLine.chargeAmountMinorUnits, 1500000);
        QCOMPARE(rentLine.paidToDateMinorUnits, 1500000);
        QVERIFY(rentLine.chargeFullyPaid());
        QVERIFY(rentLine.period.has_value());
        QCOMPARE(rentLine.period->start, QDate(2025, 2, 1));
        QCOMPARE(rentLine.period->end, QDate(2025, 2, 28));
        QCOMPARE(rentLine.dueDate, std::optional<QDate>(QDate(2025, 2, 15)));

        const PaymentDetailsLine& otherLine = lines[1];
        QCOMPARE(otherLine.chargeType, PayableChargeType::other);
        QCOMPARE(otherLine.allocatedMinorUnits, 45050);
        QCOMPARE(otherLine.chargeAmountMinorUnits, 45050);
        QCOMPARE(otherLine.paidToDateMinorUnits, 45050);
        QCOMPARE(otherLine.description, std::optional<QString>(QStringLiteral("Tap repair")));
        QVERIFY(!otherLine.period.has_value());

        QCOMPARE(data.totalAllocatedMinorUnits(), 1045050);
        QCOMPARE(data.unallocatedMinorUnits(), 54950);
        QCOMPARE(data.remainingDueMinorUnits(), 0);
        QVERIFY(data.commonPeriod().has_value());
        QCOMPARE(data.commonPeriod()->start, QDate(2025, 2, 1));
    }

    void paymentWithoutAllocationsHasNoLines()
    {
        const Payment payment = awaitTask(m_payments->recordPaymentWithAllocations(
            m_owner.workspaceId, m_tenancy.tenancyId, 25000, PaymentMethod::cash,
            QDateTime(QDate(2025, 3, 1), QTime(9, 0)), {}, {}));

        const PaymentDetailsData data = awaitTask(loader().load(payment));

        QVERIFY(data.lines.isEmpty());
        QCOMPARE(data.unallocatedMinorUnits(), 25000);
        QVERIFY(!data.commonPeriod().has_value());
    }

    void paymentWithoutReceiptHasNoDetails()
    {
        // A deposit applied by the back end at move-out: a payment row without a receipt.
        const QString paymentId = LedgerSeed::sqlValue(
            QStringLiteral(
                "insert into public.payments (workspace_id, tenancy_id, amount_minor_units, method, paid_at) "
                "values ('%1', '%2', 300000, 'security_deposit', '2025-03-31 12:00') returning id")
                .arg(m_owner.workspaceId, m_tenancy.tenancyId));
        Payment payment;
        payment.id = paymentId;
        payment.workspaceId = m_owner.workspaceId;
        payment.tenancyId = m_tenancy.tenancyId;
        payment.amountMinorUnits = 300000;
        payment.method = PaymentMethod::securityDeposit;

        QVERIFY_THROWS_EXCEPTION(NoReceiptForPaymentException, awaitTask(loader().load(payment)));
    }

    void cleanupTestCase()
    {
        m_allocations.reset();
        m_snapshots.reset();
        m_tenancies.reset();
        m_rentCharges.reset();
        m_utilityCharges.reset();
        m_lateFees.reset();
        m_otherCharges.reset();
        m_payments.reset();
        m_owner.client.reset();
    }

private:
    PaymentDetailsLoader loader()
    {
        return PaymentDetailsLoader(*m_allocations, *m_snapshots, *m_tenancies, *m_rentCharges, *m_utilityCharges,
                                    *m_lateFees, *m_otherCharges);
    }

    LedgerSeed::Owner m_owner;
    LedgerSeed::Tenancy m_tenancy;
    std::unique_ptr<SupabasePaymentAllocationRepository> m_allocations;
    std::unique_ptr<SupabasePaymentReceiptSnapshotRepository> m_snapshots;
    std::unique_ptr<SupabaseTenancyRepository> m_tenancies;
    std::unique_ptr<SupabaseRentChargeRepository> m_rentCharges;
    std::unique_ptr<SupabaseUtilityChargeRepository> m_utilityCharges;
    std::unique_ptr<SupabaseLateFeeRepository> m_lateFees;
    std::unique_ptr<SupabaseOtherChargeRepository> m_otherCharges;
    std::unique_ptr<SupabasePaymentRepository> m_payments;
};

QTEST_GUILESS_MAIN(LiveTestPaymentDetailsLoader)
#include "live_test_payment_details_loader.moc"
