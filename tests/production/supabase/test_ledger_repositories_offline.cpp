// Every ledger, utility and close-out repository turns a lost connection into its own failure type
// with the no-connection sentence (a client of a port where nothing listens), and builds its server
// function parameters as the back end expects them.

#include "production/repositories/late_fee_failure.h"
#include "production/repositories/other_charge_failure.h"
#include "production/repositories/payment_allocation_failure.h"
#include "production/repositories/payment_failure.h"
#include "production/repositories/payment_receipt_snapshot_failure.h"
#include "production/repositories/rent_charge_failure.h"
#include "production/repositories/security_deposit_failure.h"
#include "production/repositories/tenancy_settlement_failure.h"
#include "production/repositories/tenant_credit_failure.h"
#include "production/repositories/utility_charge_failure.h"
#include "production/repositories/utility_config_failure.h"
#include "production/supabase/repositories/supabase_late_fee_repository.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"
#include "production/supabase/repositories/supabase_payment_receipt_snapshot_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_security_deposit_repository.h"
#include "production/supabase/repositories/supabase_tenancy_settlement_repository.h"
#include "production/supabase/repositories/supabase_tenant_credit_repository.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"
#include "production/supabase/repositories/supabase_utility_config_repository.h"

#include "platform/supabase/supabase_client.h"
#include "support/await_task.h"
#include "support/failure_message.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Call = std::function<QString(SupabaseClient&)>;

} // namespace

Q_DECLARE_METATYPE(Call)

class TestLedgerRepositoriesOffline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        SupabaseClientOptions options;
        options.url = QUrl(QStringLiteral("http://127.0.0.1:1"));
        options.publishableKey = QStringLiteral("offline-key");
        options.sessionStorageKey = QStringLiteral("ulmora-offline-test");
        options.preferencesFile = m_folder.filePath(QStringLiteral("preferences.ini"));
        options.credentialStoreTimeout = std::chrono::milliseconds(300);
        m_client = std::make_unique<SupabaseClient>(options);
        awaitTask(m_client->start());
    }

    void lostConnection_data()
    {
        QTest::addColumn<Call>("call");
        const QString w = QStringLiteral("w");
        const QDate day(2025, 3, 1);
        QTest::newRow("rent charges") << Call([=](SupabaseClient& c) {
            return failureMessage<RentChargeFailure>(SupabaseRentChargeRepository(c).getRentCharges(w));
        });
        QTest::newRow("other charges") << Call([=](SupabaseClient& c) {
            return failureMessage<OtherChargeFailure>(
                SupabaseOtherChargeRepository(c).createOtherCharge(w, w, QStringLiteral("x"), 1, day));
        });
        QTest::newRow("late fees") << Call([=](SupabaseClient& c) {
            return failureMessage<LateFeeFailure>(SupabaseLateFeeRepository(c).getCharges(w));
        });
        QTest::newRow("payments") << Call([=](SupabaseClient& c) {
            return failureMessage<PaymentFailure>(SupabasePaymentRepository(c).recordPaymentWithAllocations(
                w, w, 1, PaymentMethod::upi, QDateTime(day, QTime(9, 0)), std::nullopt, {}));
        });
        QTest::newRow("allocations") << Call([=](SupabaseClient& c) {
            return failureMessage<PaymentAllocationFailure>(
                SupabasePaymentAllocationRepository(c).getAllocationsForCharges(w, {w}));
        });
        QTest::newRow("receipts") << Call([=](SupabaseClient& c) {
            return failureMessage<PaymentReceiptSnapshotFailure>(
                SupabasePaymentReceiptSnapshotRepository(c).getSnapshot(w));
        });
        QTest::newRow("utility configurations") << Call([=](SupabaseClient& c) {
            return failureMessage<UtilityConfigFailure>(SupabaseUtilityConfigRepository(c).getConfigs(w, w));
        });
        QTest::newRow("utility bills") << Call([=](SupabaseClient& c) {
            return failureMessage<UtilityChargeFailure>(SupabaseUtilityChargeRepository(c).generateDueCharges(w));
        });
        QTest::newRow("security deposits") << Call([=](SupabaseClient& c) {
            return failureMessage<SecurityDepositFailure>(SupabaseSecurityDepositRepository(c).getDeposit(w, w));
        });
        QTest::newRow("tenant credits") << Call([=](SupabaseClient& c) {
            return failureMessage<TenantCreditFailure>(
                SupabaseTenantCreditRepository(c).refundCredit(w, w, 1, day, std::nullopt));
        });
        QTest::newRow("settlements") << Call([=](SupabaseClient& c) {
            return failureMessage<TenancySettlementFailure>(
                SupabaseTenancySettlementRepository(c).previewSettlement(w, w, day));
        });
    }

    void lostConnection()
    {
        QFETCH(Call, call);
        QCOMPARE(call(*m_client), QStringLiteral("No internet connection. Check your network and try again."));
    }

    void emptyIdListsAskNothing()
    {
        // The client cannot reach anything, so an answer proves that nothing was asked.
        SupabasePaymentAllocationRepository allocations(*m_client);
        QVERIFY(awaitTask(allocations.getAllocationsForRentCharges(QStringLiteral("w"), {})).isEmpty());
        QVERIFY(awaitTask(allocations.getAllocationsForCharges(QStringLiteral("w"), {})).isEmpty());
        QVERIFY(awaitTask(allocations.getAllocationsForPayments(QStringLiteral("w"), {})).isEmpty());
    }

    void paymentParameters()
    {
        const Json parameters = SupabasePaymentRepository::recordPaymentParameters(
            QStringLiteral("w1"), QStringLiteral("t1"), 250050, PaymentMethod::bank,
            QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)), std::nullopt,
            {{PayableChargeType::lateFee, QStringLiteral("f1"), 5000},
             {PayableChargeType::rent, QStringLiteral("r1"), 245050}});
        QCOMPARE(QString::fromUtf8(jsonBytes(parameters)),
                 QStringLiteral(
                     R"({"p_workspace_id":"w1","p_tenancy_id":"t1","p_amount_minor_units":250050,)"
                     R"("p_method":"bank","p_paid_at":"2025-03-05T14:07:09.000","p_reference_note":null,)"
                     R"("p_allocations":[{"charge_type":"late_fee","charge_ref_id":"f1","amount_minor_units":5000},)"
                     R"({"charge_type":"rent","charge_ref_id":"r1","amount_minor_units":245050}]})"));

        const Json utc = SupabasePaymentRepository::recordPaymentParameters(
            QStringLiteral("w1"), QStringLiteral("t1"), 1, PaymentMethod::cash,
            QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9, 42), Qt::UTC), QStringLiteral("note"), {});
        QCOMPARE(QString::fromStdString(utc["p_paid_at"].get<std::string>()),
                 QStringLiteral("2025-03-05T14:07:09.042Z"));
        QCOMPARE(QString::fromStdString(utc["p_reference_note"].get<std::string>()), QStringLiteral("note"));
        QVERIFY(utc["p_allocations"].is_array() && utc["p_allocations"].empty());
    }

    void settlementParameters()
    {
        const Json parameters = SupabaseTenancySettlementRepository::settleParameters(
            QStringLiteral("w1"), QStringLiteral("t1"), QDate(2025, 7, 9),
            {{std::nullopt, 1200, true}, {QStringLiteral("c9"), 300, false}});
        QCOMPARE(QString::fromUtf8(jsonBytes(parameters)),
                 QStringLiteral(R"({"p_workspace_id":"w1","p_tenancy_id":"t1","p_move_out_date":"2025-07-09",)"
                                R"("p_other_charges":[],"p_deposit_allocations":[)"
                                R"({"is_current_cycle":true,"charge_id":null,"amount_minor_units":1200},)"
                                R"({"is_current_cycle":false,"charge_id":"c9","amount_minor_units":300}]})"));
        const Json none = SupabaseTenancySettlementRepository::settleParameters(
            QStringLiteral("w1"), QStringLiteral("t1"), QDate(2025, 7, 9), {});
        QVERIFY(none["p_deposit_allocations"].is_array() && none["p_deposit_allocations"].empty());
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<SupabaseClient> m_client;
};

QTEST_GUILESS_MAIN(TestLedgerRepositoriesOffline)
#include "test_ledger_repositories_offline.moc"
