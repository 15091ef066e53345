// Payments with their allocations and receipts against the local back end, including two clients
// paying the same charge at the same time.

#include "production/repositories/payment_failure.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"
#include "production/supabase/repositories/supabase_payment_receipt_snapshot_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"

#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"

#include <QTest>

namespace {

QString paymentFailureOf(QCoro::Task<Payment>&& task)
{
    try {
        awaitTask(std::move(task));
    } catch (const PaymentFailure& failure) {
        return failure.message();
    }
    return QStringLiteral("(no failure)");
}

qint64 total(const QList<PaymentAllocation>& allocations)
{
    qint64 sum = 0;
    for (const PaymentAllocation& allocation : allocations)
        sum += allocation.amountMinorUnits;
    return sum;
}

} // namespace

class LiveTestPaymentRepositories : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("payments"));
        m_today = LedgerSeed::businessToday();
        m_tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-60), 1500000);
    }

    void paymentIsRecordedWithItsAllocationsAndReceipt()
    {
        SupabaseRentChargeRepository rent(*m_owner.client);
        SupabaseOtherChargeRepository other(*m_owner.client);
        SupabasePaymentRepository payments(*m_owner.client);
        SupabasePaymentAllocationRepository allocations(*m_owner.client);
        SupabasePaymentReceiptSnapshotRepository receipts(*m_owner.client);
        const RentCharge charge =
            awaitTask(rent.createRentCharge(m_owner.workspaceId, m_tenancy.tenancyId, 1500000, m_today.addDays(-30)));
        const OtherCharge repair = awaitTask(other.createOtherCharge(m_owner.workspaceId, m_tenancy.tenancyId,
                                                                     QStringLiteral("Tap repair"), 45050, m_today));

        const QDateTime paidAt(m_today, QTime(18, 45, 12));
        const Payment payment = awaitTask(payments.recordPaymentWithAllocations(
            m_owner.workspaceId, m_tenancy.tenancyId, 2000000, PaymentMethod::bank, paidAt, QStringLiteral("NEFT 42"),
            {PaymentAllocationLine{PayableChargeType::rent, charge.id, 1500000},
             PaymentAllocationLine{PayableChargeType::other, repair.id, 45050}}));
        QCOMPARE(payment.tenancyId, m_tenancy.tenancyId);
        QCOMPARE(payment.workspaceId, m_owner.workspaceId);
        QCOMPARE(payment.amountMinorUnits, 2000000);
        QCOMPARE(payment.method, PaymentMethod::bank);
        QCOMPARE(payment.paidAt, paidAt); // the wall-clock time as sent
        QCOMPARE(payment.referenceNote, std::optional<QString>(QStringLiteral("NEFT 42")));

        const QList<PaymentAllocation> ofPayment = awaitTask(allocations.getAllocationsForPayment(payment.id));
        QCOMPARE(ofPayment.size(), 2);
        QCOMPARE(total(ofPayment), 1545050);
        const QList<PaymentAllocation> ofRent = awaitTask(allocations.getAllocationsForRentCharge(charge.id));
        QCOMPARE(ofRent.size(), 1);
        QCOMPARE(ofRent[0].paymentId, payment.id);
        QCOMPARE(ofRent[0].rentChargeId, std::optional<QString>(charge.id));
        QVERIFY(!ofRent[0].chargeId.has_value());
        QCOMPARE(awaitTask(allocations.getAllocationsForRentCharges(m_owner.workspaceId,
                                                                    {charge.id, LedgerSeed::unknownId()}))
                     .size(),
                 1);
        const QList<PaymentAllocation> ofRepair =
            awaitTask(allocations.getAllocationsForCharges(m_owner.workspaceId, {repair.chargeId}));
        QCOMPARE(ofRepair.size(), 1);
        QCOMPARE(ofRepair[0].chargeId, std::optional<QString>(repair.chargeId));
        QCOMPARE(ofRepair[0].amountMinorUnits, 45050);
        QVERIFY(awaitTask(allocations.getAllocationsForRentCharges(m_owner.workspaceId, {})).isEmpty());
        QVERIFY(awaitTask(allocations.getAllocationsForCharges(m_owner.workspaceId, {})).isEmpty());
        // By payment: both allocations, the rent's and the other charge's.
        const QList<PaymentAllocation> ofPayments = awaitTask(
            allocations.getAllocationsForPayments(m_owner.workspaceId, {payment.id, LedgerSeed::unknownId()}));
        QCOMPARE(ofPayments.size(), 2);
        QCOMPARE(total(ofPayments), 1545050);
        QVERIFY(awaitTask(allocations.getAllocationsForPayments(m_owner.workspaceId, {})).isEmpty());

        const std::optional<PaymentReceiptSnapshot> receipt = awaitTask(receipts.getSnapshot(payment.id));
        QVERIFY(receipt.has_value());
        QVERIFY(!receipt->receiptNumber.isEmpty());
        QCOMPARE(receipt->tenantName, QStringLiteral("Asha Rao"));
        QCOMPARE(receipt->propertyName, QStringLiteral("Lake View"));
        QCOMPARE(receipt->unitLabel, QStringLiteral("A-101"));
        QVERIFY(!awaitTask(receipts.getSnapshot(LedgerSeed::unknownId())).has_value());

        QCOMPARE(awaitTask(rent.getRentCharges(m_owner.workspaceId, m_tenancy.tenancyId))[0].status,
                 RentChargeStatus::paid);
    }

    void paymentWithoutNoteOrAllocationsAndListOrder()
    {
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-60), 800000);
        SupabasePaymentRepository payments(*m_owner.client);
        SupabasePaymentAllocationRepository allocations(*m_owner.client);
        const Payment earlier = awaitTask(
            payments.recordPaymentWithAllocations(m_owner.workspaceId, tenancy.tenancyId, 10000, PaymentMethod::cash,
                                                  QDateTime(m_today.addDays(-3), QTime(9, 0)), std::nullopt, {}));
        QVERIFY(!earlier.referenceNote.has_value());
        QVERIFY(awaitTask(allocations.getAllocationsForPayment(earlier.id)).isEmpty());
        const Payment later = awaitTask(
            payments.recordPaymentWithAllocations(m_owner.workspaceId, tenancy.tenancyId, 20000, PaymentMethod::upi,
                                                  QDateTime(m_today, QTime(8, 0, 0, 250)), std::nullopt, {}));
        QCOMPARE(later.paidAt.time(), QTime(8, 0, 0, 250));

        const QList<Payment> ofTenancy = awaitTask(payments.getPayments(m_owner.workspaceId, tenancy.tenancyId));
        QCOMPARE(ofTenancy.size(), 2);
        QCOMPARE(ofTenancy[0].id, later.id);
        QCOMPARE(ofTenancy[1].id, earlier.id);
        QVERIFY(awaitTask(payments.getPayments(m_owner.workspaceId)).size() > 2);
    }

    // A payment's receipt and the reports list its charges as it was split: the allocations come
    // back in the order they were booked, whichever read asks for them.
    void allocationsComeInTheOrderTheyWereBooked()
    {
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-200), 500000);
        SupabaseRentChargeRepository rent(*m_owner.client);
        SupabasePaymentRepository payments(*m_owner.client);
        SupabasePaymentAllocationRepository allocations(*m_owner.client);
        QList<PaymentAllocationLine> lines;
        QStringList booked;
        for (int month = 6; month >= 1; --month) {
            const RentCharge charge = awaitTask(
                rent.createRentCharge(m_owner.workspaceId, tenancy.tenancyId, 500000, m_today.addMonths(-month)));
            lines.append({PayableChargeType::rent, charge.id, 100000 + month});
            booked.append(charge.id);
        }
        const Payment payment = awaitTask(
            payments.recordPaymentWithAllocations(m_owner.workspaceId, tenancy.tenancyId, 700000, PaymentMethod::cash,
                                                  QDateTime(m_today, QTime(10, 0)), std::nullopt, lines));
        const auto rentChargeIds = [](const QList<PaymentAllocation>& read) {
            QStringList ids;
            for (const PaymentAllocation& allocation : read)
                ids.append(allocation.rentChargeId.value_or(QString()));
            return ids;
        };
        QCOMPARE(rentChargeIds(awaitTask(allocations.getAllocationsForPayment(payment.id))), booked);
        QCOMPARE(rentChargeIds(awaitTask(allocations.getAllocationsForPayments(m_owner.workspaceId, {payment.id}))),
                 booked);
        QStringList reversed(booked.rbegin(), booked.rend());
        QCOMPARE(rentChargeIds(awaitTask(allocations.getAllocationsForRentCharges(m_owner.workspaceId, reversed))),
                 booked);
    }

    void latestPaymentsAreTheHeadOfTheList()
    {
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-60), 800000);
        SupabasePaymentRepository payments(*m_owner.client);
        // Two at the same moment: their order must be the full list's order too.
        const QDateTime sameMoment(m_today.addDays(-1), QTime(10, 0));
        for (const QDateTime& paidAt :
             {QDateTime(m_today.addDays(-2), QTime(9, 0)), sameMoment, sameMoment, QDateTime(m_today, QTime(7, 0))}) {
            awaitTask(payments.recordPaymentWithAllocations(m_owner.workspaceId, tenancy.tenancyId, 10000,
                                                            PaymentMethod::cash, paidAt, std::nullopt, {}));
        }
        QList<QString> all;
        for (const Payment& payment : awaitTask(payments.getPayments(m_owner.workspaceId)))
            all.append(payment.id);
        for (const int count : {1, 3, 500}) {
            QList<QString> latest;
            for (const Payment& payment : awaitTask(payments.getLatestPayments(m_owner.workspaceId, count)))
                latest.append(payment.id);
            QCOMPARE(latest, all.first(std::min<qsizetype>(count, all.size())));
        }
        QVERIFY(awaitTask(payments.getLatestPayments(m_owner.workspaceId, 0)).isEmpty());
    }

    void refusalsGiveTheirSentences()
    {
        SupabaseRentChargeRepository rent(*m_owner.client);
        SupabasePaymentRepository payments(*m_owner.client);
        const auto neighbour = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-60), 700000);
        const RentCharge charge =
            awaitTask(rent.createRentCharge(m_owner.workspaceId, m_tenancy.tenancyId, 300000, m_today));
        const RentCharge neighbours =
            awaitTask(rent.createRentCharge(m_owner.workspaceId, neighbour.tenancyId, 700000, m_today));
        const QDateTime now = QDateTime::currentDateTime();
        const auto pay = [&](SupabasePaymentRepository& repository, qint64 amount, QList<PaymentAllocationLine> lines) {
            return repository.recordPaymentWithAllocations(m_owner.workspaceId, m_tenancy.tenancyId, amount,
                                                           PaymentMethod::upi, now, std::nullopt, std::move(lines));
        };

        QCOMPARE(paymentFailureOf(pay(payments, 100000, {{PayableChargeType::rent, charge.id, 150000}})),
                 QStringLiteral("That amount is more than this payment's remaining unallocated balance."));
        QCOMPARE(paymentFailureOf(pay(payments, 400000, {{PayableChargeType::rent, charge.id, 300001}})),
                 QStringLiteral("That amount is more than this charge's remaining outstanding balance."));
        QCOMPARE(paymentFailureOf(pay(payments, 1000, {{PayableChargeType::rent, neighbours.id, 1000}})),
                 QStringLiteral("You don't have permission to do that in this workspace."));
        QCOMPARE(paymentFailureOf(pay(payments, 1000, {{PayableChargeType::rent, LedgerSeed::unknownId(), 1000}})),
                 QStringLiteral("That rent charge could not be found. Please try again."));
        QCOMPARE(paymentFailureOf(pay(payments, 0, {})), QStringLiteral("Enter a valid amount."));
        QCOMPARE(paymentFailureOf(payments.recordPaymentWithAllocations(
                     m_owner.workspaceId, LedgerSeed::unknownId(), 1000, PaymentMethod::cash, now, std::nullopt, {})),
                 QStringLiteral("That tenancy could not be found. Please try again."));

        const auto outsider = LiveSignIn::newUserClient(QStringLiteral("payment-outsider"));
        SupabasePaymentRepository foreign(*outsider);
        QCOMPARE(paymentFailureOf(pay(foreign, 1000, {})),
                 QStringLiteral("You don't have permission to do that in this workspace."));

        // Nothing of the refused payments was booked.
        SupabasePaymentAllocationRepository allocations(*m_owner.client);
        QVERIFY(awaitTask(allocations.getAllocationsForRentCharge(charge.id)).isEmpty());
    }

    // Two clients pay the whole of one charge at the same moment: one payment is booked, the other
    // is refused, and the charge is never allocated beyond its amount.
    void concurrentPaymentsNeverOverAllocateACharge()
    {
        const auto second = LiveSignIn::clientOf(m_owner.email);
        SupabaseRentChargeRepository rent(*m_owner.client);
        SupabasePaymentRepository first(*m_owner.client);
        SupabasePaymentRepository other(*second);
        SupabasePaymentAllocationRepository allocations(*m_owner.client);

        for (int round = 0; round < 3; ++round) {
            const RentCharge charge = awaitTask(
                rent.createRentCharge(m_owner.workspaceId, m_tenancy.tenancyId, 500000, m_today.addDays(-round)));
            const QList<PaymentAllocationLine> lines{{PayableChargeType::rent, charge.id, 500000}};
            const QDateTime now = QDateTime::currentDateTime();
            QCoro::Task<Payment> a = first.recordPaymentWithAllocations(
                m_owner.workspaceId, m_tenancy.tenancyId, 500000, PaymentMethod::upi, now, std::nullopt, lines);
            QCoro::Task<Payment> b = other.recordPaymentWithAllocations(
                m_owner.workspaceId, m_tenancy.tenancyId, 500000, PaymentMethod::cash, now, std::nullopt, lines);
            const QString outcomeA = paymentFailureOf(std::move(a));
            const QString outcomeB = paymentFailureOf(std::move(b));

            const QString refused =
                QStringLiteral("That amount is more than this charge's remaining outstanding balance.");
            const QString booked = QStringLiteral("(no failure)");
            QVERIFY2((outcomeA == booked && outcomeB == refused) || (outcomeA == refused && outcomeB == booked),
                     qPrintable(outcomeA + QStringLiteral(" / ") + outcomeB));
            QCOMPARE(total(awaitTask(allocations.getAllocationsForRentCharge(charge.id))), 500000);
        }
    }

private:
    LedgerSeed::Owner m_owner;
    QDate m_today;
    LedgerSeed::Tenancy m_tenancy;
};

QTEST_GUILESS_MAIN(LiveTestPaymentRepositories)
#include "live_test_payment_repositories.moc"
