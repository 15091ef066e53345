// What the tenancy rent page asks the local back end for its payment history, counted on a proxy
// in front of it: the receipts of all its payments in one read, however many payments there are,
// and nothing in the log for what is an answer, not a failure (a payment without a receipt, a
// tenancy without a late-fee rule).

#include "app/ulmora_app.h"
#include "features/rent/presentation/tenancy_rent_screen.h"
#include "features/rent/presentation/widgets/payment_history_row.h"
#include "platform/diagnostics/diagnostics_log.h"
#include "production/supabase/repositories/supabase_payment_receipt_snapshot_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/capped_service.h"
#include "support/fault_proxy.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"
#include "support/local_backend.h"
#include "support/local_zone.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int kTimeout = 30000;
constexpr int kWithReceipt = 20;
constexpr int kWithoutReceipt = 5;

QString contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

int countMatching(const QList<QByteArray>& lines, const QByteArray& part)
{
    int count = 0;
    for (const QByteArray& line : lines)
        count += line.contains(part) ? 1 : 0;
    return count;
}

} // namespace

class LiveTestTenancyRentReads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        useIndiaAsLocalZone();
        m_proxy = std::make_unique<FaultProxy>(QUrl(LocalBackend::url()));
        LiveSignIn::startShared(m_proxy->url());
        m_owner = LiveSignIn::sharedOwner(QStringLiteral("tenancy-rent-reads"));
        const QString ws = m_owner.workspaceId;
        // No late-fee rule: the page asks for one and hears there is none.
        m_seed = LedgerSeed::addTenancy(ws, LedgerSeed::businessToday().addDays(1), 1200000);
        SupabasePaymentRepository payments(SupabaseInitializer::client());
        for (int i = 0; i < kWithReceipt; ++i) {
            m_paymentIds << awaitTask(payments.recordPaymentWithAllocations(
                                          ws, m_seed.tenancyId, 10000 + i, PaymentMethod::upi,
                                          QDateTime(QDate(2025, 1, 1).addDays(i), QTime(10, 0)), {}, {}))
                                .id;
        }
        // Deposits applied by the back end at move-out: payments without a receipt.
        for (int i = 0; i < kWithoutReceipt; ++i) {
            m_paymentIds << LedgerSeed::sqlValue(
                QStringLiteral("insert into public.payments (workspace_id, tenancy_id, amount_minor_units, method, "
                               "paid_at) values ('%1', '%2', %3, 'security_deposit', '2025-03-%4 12:00') returning id")
                    .arg(ws, m_seed.tenancyId)
                    .arg(300000 + i)
                    .arg(10 + i));
        }
    }

    void theReceiptsAreReadOnceAndNoReceiptIsNoFailure()
    {
        QTemporaryDir logs;
        QVERIFY(DiagnosticsLog::install(logs.path()));
        m_proxy->takeRequestLines();
        {
            UlmoraApp window;
            window.resize(900, 1000);
            auto* screen = new TenancyRentScreen(m_owner.workspaceId, LedgerSeed::tenantOf(m_seed), {},
                                                 TenancyRentScreen::Openers{});
            window.setHome(screen);
            window.show();
            QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), TenancyRentScreen::LoadStatus::loaded, kTimeout);
            QCOMPARE(screen->payments().size(), kWithReceipt + kWithoutReceipt);
            // Every payment with a receipt turns into a card; those without keep their compact row.
            QTRY_VERIFY_WITH_TIMEOUT(
                [screen] {
                    int withDetails = 0;
                    for (const Payment& payment : screen->payments())
                        withDetails += screen->hasPaymentDetails(payment.id) ? 1 : 0;
                    return withDetails == kWithReceipt;
                }(),
                kTimeout);
            for (const Payment& payment : screen->payments())
                QCOMPARE(screen->hasPaymentDetails(payment.id), payment.method != PaymentMethod::securityDeposit);
            QVERIFY(!screen->lateFeeRule().has_value());
        }
        DiagnosticsLog::uninstall();

        const QList<QByteArray> requests = m_proxy->takeRequestLines();
        QCOMPARE(countMatching(requests, "/rest/v1/payment_receipt_snapshots"), 1);
        QCOMPARE(countMatching(requests, "payment_id=in."), 1);
        QCOMPARE(countMatching(requests, "/rest/v1/late_fee_rules"), 1);

        const QString log = contentOf(QDir(logs.path()).filePath(QString::fromLatin1(DiagnosticsLog::kFileName)));
        QVERIFY2(!log.contains(QStringLiteral("answered 4")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("ulmora.failures")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("receipt"), Qt::CaseInsensitive), qPrintable(log));
    }

    // Under any cap on an answer's rows, the one read of the receipts is read whole.
    void theReceiptsOfManyPaymentsComeWholeUnderACap()
    {
        CappedService capped(7);
        const std::unique_ptr<SupabaseClient> client = LiveSignIn::clientOf(m_owner.email, capped.url());
        SupabasePaymentReceiptSnapshotRepository receipts(*client);
        const QHash<QString, PaymentReceiptSnapshot> found =
            awaitTask(receipts.getSnapshots(m_owner.workspaceId, m_paymentIds));
        QCOMPARE(found.size(), kWithReceipt);
        for (int i = 0; i < m_paymentIds.size(); ++i)
            QCOMPARE(found.contains(m_paymentIds.at(i)), i < kWithReceipt);
        QVERIFY(awaitTask(receipts.getSnapshots(m_owner.workspaceId, {})).isEmpty());
        QVERIFY(awaitTask(receipts.getSnapshot(m_paymentIds.first())).has_value());
        QVERIFY(!awaitTask(receipts.getSnapshot(m_paymentIds.last())).has_value());
    }

private:
    std::unique_ptr<FaultProxy> m_proxy;
    LiveSignIn::Owner m_owner;
    LedgerSeed::Tenancy m_seed;
    QStringList m_paymentIds;
};

QTEST_MAIN(LiveTestTenancyRentReads)
#include "live_test_tenancy_rent_reads.moc"
