// A payment or a credit refund sent again with its key, one try after the other or two at the same
// moment from two clients, is booked once: one payment, one receipt number, one refund.

#include "production/repositories/payment_failure.h"
#include "production/repositories/tenant_credit_failure.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"
#include "production/supabase/repositories/supabase_payment_receipt_snapshot_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_tenant_credit_repository.h"

#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"
#include "support/local_backend.h"

#include <QProcess>
#include <QTest>
#include <QUuid>

namespace {

QString newKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

template <typename Failure, typename T>
QString outcomeOf(QCoro::Task<T>&& task)
{
    try {
        awaitTask(std::move(task));
    } catch (const Failure& failure) {
        return failure.message();
    }
    return QStringLiteral("(no failure)");
}

int countOf(const QString& sql)
{
    return LedgerSeed::sqlValue(sql).toInt();
}

// A row lock held by a session of its own (the superuser's, through psql) until release(): calls
// that need the row wait for it, so two tries sent meanwhile are both under way at once.
class HeldRowLock {
public:
    explicit HeldRowLock(const QString& lockingSelect)
    {
        m_psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"),
                                              QStringLiteral("-d"), LocalBackend::databaseUrl()});
        QVERIFY(m_psql.waitForStarted());
        m_psql.write(("begin;\n" + lockingSelect + ";\nselect 'held by ' || pg_backend_pid();\n").toUtf8());
        QTRY_VERIFY_WITH_TIMEOUT((m_output += m_psql.readAllStandardOutput()).contains("held by "), 20000);
        m_holder = QString::fromUtf8(m_output.mid(m_output.indexOf("held by ") + 8)).trimmed();
    }
    // Waits until `count` sessions wait for this lock, or for one that waits for it.
    bool waitForWaiters(int count)
    {
        const QString waiters =
            QStringLiteral(
                "with recursive waiting(pid) as ("
                " select a.pid from pg_stat_activity a where %1 = any(pg_blocking_pids(a.pid))"
                " union select a.pid from pg_stat_activity a join waiting w on w.pid = any(pg_blocking_pids(a.pid)))"
                " select count(*) from waiting")
                .arg(m_holder);
        return QTest::qWaitFor([&] { return LedgerSeed::sqlValue(waiters).toInt() >= count; }, 20000);
    }
    void release()
    {
        m_psql.write("commit;\n\\q\n");
        m_psql.closeWriteChannel();
        QVERIFY(m_psql.waitForFinished(20000));
    }

private:
    QProcess m_psql;
    QByteArray m_output;
    QString m_holder; // the locking session's process id
};

} // namespace

class LiveTestRepeatedRequests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("repeated"));
        m_today = LedgerSeed::businessToday();
        m_tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-60), 1500000);
    }

    void concurrentTries_data()
    {
        QTest::addColumn<bool>("concurrent");
        QTest::newRow("one after the other") << false;
        QTest::newRow("two at the same moment") << true;
    }

    // The same key twice: both tries answer with one payment, booked once with its allocation and
    // one receipt number.
    void concurrentTries()
    {
        QFETCH(bool, concurrent);
        const auto second = LiveSignIn::clientOf(m_owner.email);
        SupabaseRentChargeRepository rent(*m_owner.client);
        SupabasePaymentRepository first(*m_owner.client);
        SupabasePaymentRepository other(*second);
        const RentCharge charge =
            awaitTask(rent.createRentCharge(m_owner.workspaceId, m_tenancy.tenancyId, 500000, m_today));
        const QList<PaymentAllocationLine> lines{{PayableChargeType::rent, charge.id, 300000}};
        const QDateTime paidAt(m_today, QTime(11, 30));
        const QString key = newKey();
        const auto pay = [&](SupabasePaymentRepository& repository) {
            return repository.recordPaymentWithAllocations(m_owner.workspaceId, m_tenancy.tenancyId, 400000,
                                                           PaymentMethod::upi, paidAt, QStringLiteral("UPI 42"), lines,
                                                           key);
        };
        Payment a;
        Payment b;
        if (concurrent) {
            // Both tries reach the back end while the charge they pay is locked: the first that runs
            // takes the key and waits for the charge, the other waits for the key.
            HeldRowLock lock(
                QStringLiteral("select 1 from public.rent_charges where id = '%1' for update").arg(charge.id));
            QCoro::Task<Payment> ta = pay(first);
            QCoro::Task<Payment> tb = pay(other);
            QVERIFY(lock.waitForWaiters(2));
            lock.release();
            a = awaitTask(std::move(ta));
            b = awaitTask(std::move(tb));
        } else {
            a = awaitTask(pay(first));
            b = awaitTask(pay(other));
        }
        QCOMPARE(a.id, key);
        QCOMPARE(b.id, key);
        QCOMPARE(b.amountMinorUnits, 400000);
        QCOMPARE(b.paidAt, a.paidAt);
        QCOMPARE(countOf(QStringLiteral("select count(*) from public.payments where id = '%1'").arg(key)), 1);
        QCOMPARE(countOf(QStringLiteral("select count(*) from public.payment_receipt_snapshots where payment_id = '%1'")
                             .arg(key)),
                 1);
        const QList<PaymentAllocation> allocations =
            awaitTask(SupabasePaymentAllocationRepository(*m_owner.client).getAllocationsForRentCharge(charge.id));
        QCOMPARE(allocations.size(), 1);
        QCOMPARE(allocations.first().amountMinorUnits, 300000);
        const std::optional<PaymentReceiptSnapshot> receipt =
            awaitTask(SupabasePaymentReceiptSnapshotRepository(*m_owner.client).getSnapshot(key));
        QVERIFY(receipt.has_value());

        // Once more, a while later: the same receipt number.
        awaitTask(pay(first));
        QCOMPARE(awaitTask(SupabasePaymentReceiptSnapshotRepository(*m_owner.client).getSnapshot(key))->receiptNumber,
                 receipt->receiptNumber);
    }

    void aKeyOfOtherValuesIsRefused()
    {
        SupabasePaymentRepository payments(*m_owner.client);
        const QDateTime paidAt(m_today, QTime(9, 0));
        const QString key = newKey();
        awaitTask(payments.recordPaymentWithAllocations(m_owner.workspaceId, m_tenancy.tenancyId, 1000,
                                                        PaymentMethod::cash, paidAt, std::nullopt, {}, key));
        QCOMPARE(
            outcomeOf<PaymentFailure>(payments.recordPaymentWithAllocations(
                m_owner.workspaceId, m_tenancy.tenancyId, 1001, PaymentMethod::cash, paidAt, std::nullopt, {}, key)),
            QStringLiteral("This payment was already recorded with other details. Close the dialog and check "
                           "the payments."));
        // Without a key, every call books a payment of its own.
        const Payment one = awaitTask(payments.recordPaymentWithAllocations(
            m_owner.workspaceId, m_tenancy.tenancyId, 1000, PaymentMethod::cash, paidAt, std::nullopt, {}));
        const Payment two = awaitTask(payments.recordPaymentWithAllocations(
            m_owner.workspaceId, m_tenancy.tenancyId, 1000, PaymentMethod::cash, paidAt, std::nullopt, {}));
        QVERIFY(one.id != two.id);
    }

    void refundTries_data()
    {
        QTest::addColumn<bool>("concurrent");
        QTest::newRow("one after the other") << false;
        QTest::newRow("two at the same moment") << true;
    }

    void refundTries()
    {
        QFETCH(bool, concurrent);
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_today.addDays(-90), 1000000);
        const QString creditId = LedgerSeed::sqlValue(
            QStringLiteral(
                "with c as (insert into public.tenant_credits (workspace_id, tenancy_id) values ('%1', '%2') "
                "returning id, workspace_id) "
                "insert into public.tenant_credit_transactions (workspace_id, tenant_credit_id, "
                "transaction_type, amount_minor_units, transaction_date) "
                "select workspace_id, id, 'issued', 250000, current_date from c returning tenant_credit_id")
                .arg(m_owner.workspaceId, tenancy.tenancyId));
        const auto second = LiveSignIn::clientOf(m_owner.email);
        SupabaseTenantCreditRepository first(*m_owner.client);
        SupabaseTenantCreditRepository other(*second);
        const QString key = newKey();
        const auto refund = [&](SupabaseTenantCreditRepository& repository) {
            return repository.refundCredit(m_owner.workspaceId, creditId, 100000, m_today, QStringLiteral("UPI"), key);
        };
        TenantCreditTransaction a;
        TenantCreditTransaction b;
        if (concurrent) {
            HeldRowLock lock(
                QStringLiteral("select 1 from public.tenant_credits where id = '%1' for update").arg(creditId));
            QCoro::Task<TenantCreditTransaction> ta = refund(first);
            QCoro::Task<TenantCreditTransaction> tb = refund(other);
            QVERIFY(lock.waitForWaiters(2));
            lock.release();
            a = awaitTask(std::move(ta));
            b = awaitTask(std::move(tb));
        } else {
            a = awaitTask(refund(first));
            b = awaitTask(refund(other));
        }
        QCOMPARE(a.amountMinorUnits, 100000);
        QCOMPARE(b.amountMinorUnits, 100000);
        QCOMPARE(
            countOf(QStringLiteral("select count(*) from public.tenant_credit_transactions where id = '%1'").arg(key)),
            1);
        QList<qint64> refunded;
        for (const TenantCreditTransaction& t : awaitTask(first.getTransactions(creditId))) {
            if (t.type == TenantCreditTransactionType::refunded)
                refunded.append(t.amountMinorUnits);
        }
        QCOMPARE(refunded, QList<qint64>{100000});
        QCOMPARE(outcomeOf<TenantCreditFailure>(
                     first.refundCredit(m_owner.workspaceId, creditId, 150000, m_today, std::nullopt, key)),
                 QStringLiteral("This refund was already recorded with other details. Close the dialog and check the "
                                "refund history."));
    }

private:
    LedgerSeed::Owner m_owner;
    QDate m_today;
    LedgerSeed::Tenancy m_tenancy;
};

QTEST_GUILESS_MAIN(LiveTestRepeatedRequests)
#include "live_test_repeated_requests.moc"
