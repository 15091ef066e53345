// The payment details page loading through a loader of its own over the shared client.

#include "features/rent/presentation/payment_details_screen.h"

#include "core/widgets/app_empty_state.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/spinner.h"
#include "platform/supabase/supabase_client.h"
#include "platform/ui/navigator.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"

#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"
#include "support/page_test_window.h"

#include <QLabel>
#include <QTest>

namespace {

// Takes the place of the function that saves a receipt. It is a coroutine that finishes at once
// with the cancelled outcome, so no file is written even if a download were started.
QCoro::Task<ReceiptDownloadResult> neverSaves(QByteArray, QString)
{
    co_return ReceiptDownloadResult{ReceiptDownloadOutcome::cancelled};
}

} // namespace

// Qt Test runs the slots in declared order: the set-up makes one owner, tenancy and window, which
// the tests then share. Each test builds a Payment, hands it to open() and waits for the page to
// settle. The receipt test adds its own rent charge and payment, and the error tests do not depend
// on them.
class LiveTestPaymentDetailsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Spinner::setAnimationsEnabled(false);
        m_owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("details-page"));
        // Signs in by the email of the owner just made, so this has to follow ownerWithWorkspace.
        // The page reads through the shared client, while the test writes its data through
        // m_owner.client.
        LiveSignIn::signInShared(m_owner.email);
        m_tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, QDate(2025, 1, 1), 1500000);
        m_window = pageTestWindow(QSize(900, 800));
    }

    void loadsThePaymentsReceipt()
    {
        SupabaseClient& client = *m_owner.client;
        SupabaseRentChargeRepository rentCharges(client);
        SupabasePaymentRepository payments(client);
        // The charge comes first because the payment's allocation needs its id. Of 1500000 billed,
        // 1000000 is paid, leaving 500000 open, hence the PARTIAL chip below.
        const RentCharge rent = awaitTask(
            rentCharges.createRentCharge(m_owner.workspaceId, m_tenancy.tenancyId, 1500000, QDate(2025, 2, 15)));
        const Payment payment = awaitTask(
            payments.recordPaymentWithAllocations(m_owner.workspaceId, m_tenancy.tenancyId, 1000000,
                                                  PaymentMethod::cash, QDateTime(QDate(2025, 2, 16), QTime(10, 0)), {},
                                                  {PaymentAllocationLine{PayableChargeType::rent, rent.id, 1000000}}));

        PaymentDetailsScreen* screen = open(payment);
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), PaymentDetailsScreen::LoadStatus::loaded, 30000);
        // The number is not known beforehand, so the test first asks for a non-empty one and then
        // compares the label with the snapshot.
        QVERIFY(!screen->details()->snapshot.receiptNumber.isEmpty());
        QCOMPARE(screen->findChild<QLabel*>("receiptNumberValue")->text(), screen->details()->snapshot.receiptNumber);
        QCOMPARE(screen->findChild<QLabel*>("tenantName")->text(), QStringLiteral("Asha Rao"));
        QCOMPARE(screen->findChild<QLabel*>("statusChip")->text(), QStringLiteral("PARTIAL"));
        QCOMPARE(screen->findChild<QLabel*>("methodValue")->text(), QStringLiteral("Cash"));
        // The payment has a single allocation line, so one charge card is expected.
        QCOMPARE(screen->findChildren<QWidget*>("chargeCard").size(), 1);
    }

    void loadErrors_data()
    {
        QTest::addColumn<bool>("depositPayment");
        QTest::addColumn<QString>("message");
        // The two rows end in the same error status and differ by message: a payment that exists
        // without a receipt, and a request that fails.
        QTest::newRow("no receipt") << true
                                    << "This payment has no receipt available (security deposit / credit adjustment "
                                       "payments are never shown as tenant receipts).";
        QTest::newRow("back-end error") << false << "Something went wrong loading this receipt.";
    }
    void loadErrors()
    {
        QFETCH(bool, depositPayment);
        QFETCH(QString, message);
        Payment payment;
        payment.workspaceId = m_owner.workspaceId;
        payment.tenancyId = m_tenancy.tenancyId;
        payment.amountMinorUnits = 300000;
        if (depositPayment) {
            // A deposit applied by the back end at move-out: a payment without a receipt record.
            payment.id = LedgerSeed::sqlValue(
                QStringLiteral("insert into public.payments (workspace_id, tenancy_id, amount_minor_units, method, "
                               "paid_at) values ('%1', '%2', 300000, 'security_deposit', '2025-03-31 12:00') "
                               "returning id")
                    .arg(m_owner.workspaceId, m_tenancy.tenancyId));
            payment.method = PaymentMethod::securityDeposit;
        } else {
            payment.id = QStringLiteral("not-an-id"); // refused by the back end
        }
        PaymentDetailsScreen* screen = open(payment);
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), PaymentDetailsScreen::LoadStatus::error, 30000);
        // A failed load shows its message through the empty state of the state view, so the text
        // is read from there.
        QCOMPARE(screen->stateView()->state(), LoadStateView::State::empty);
        QCOMPARE(screen->stateView()->emptyState()->message(), message);
    }

    // Destroys the shared window. The tests never pop the pages they open, so these pile up on its
    // navigator until now.
    void cleanupTestCase() { m_window.reset(); }

private:
    PaymentDetailsScreen* open(const Payment& payment)
    {
        auto screen = std::make_unique<PaymentDetailsScreen>(payment, &neverSaves);
        // The plain pointer is taken before the move, which leaves the unique_ptr null. The
        // navigator owns the page from then on, and callers just look at it.
        PaymentDetailsScreen* shown = screen.get();
        m_window->navigator()->push<bool>(std::move(screen));
        return shown;
    }

    LedgerSeed::Owner m_owner;
    LedgerSeed::Tenancy m_tenancy;
    std::unique_ptr<WindowLayers> m_window;
};

QTEST_MAIN(LiveTestPaymentDetailsScreen)
#include "live_test_payment_details_screen.moc"
