// The tenancy rent page against the local back end: the ledger it loads, what it offers for
// payment, and its actions with the dialogs and pages it opens standing in.

#include "app/ulmora_app.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/load_state_view.h"
#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/rent/presentation/payment_details_screen.h"
#include "features/rent/presentation/plan_move_out_dialog.h"
#include "features/rent/presentation/tenancy_rent_screen.h"
#include "features/rent/presentation/widgets/late_fee_charge_row.h"
#include "features/rent/presentation/widgets/payment_history_row.h"
#include "features/rent/presentation/widgets/rent_charge_row.h"
#include "platform/clock/clock.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar_host.h"
#include "production/supabase/repositories/supabase_late_fee_repository.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"
#include "support/local_zone.h"
#include "support/shown_windows.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include <algorithm>

namespace {

// Upper limit in milliseconds for each wait on the back end. The QTRY macros go on as soon as
// their condition holds, so a generous limit costs time only when a test fails.
constexpr int kTimeout = 30000;

// A page standing in for one the ledger opens.
class StandInPage : public Page {};

// Joins each row into "due date|outstanding|amount", so that one comparison checks the order of
// the rows as well as their contents, and a failure prints the row that differs.
QStringList texts(const QList<RentChargeRow*>& rows)
{
    QStringList out;
    for (const RentChargeRow* row : rows)
        out << row->dueDateText() + QLatin1Char('|') + row->outstandingText() + QLatin1Char('|') + row->amountText();
    return out;
}

// Stand-ins of the dialogs: each answers as a user would, through the page's own callback.

QCoro::Task<void> submitPayment(TenancyRentScreen::Openers::PaymentSubmit submit, RecordPaymentSubmission entry,
                                Completer<bool> done)
{
    // The page's own submit has to finish before the dialog reports success; if it throws, the
    // next line is not reached and `done` is not completed here. The arguments are taken by value
    // because the calling lambda drops the task and returns at once, while the coroutine may still
    // be waiting for the back end.
    co_await submit(std::move(entry));
    done.complete(true);
}

// Works like submitPayment, except that the answer is the charge the page's callback created and
// not a plain yes. The caller hands the same completer to the page before the charge exists.
QCoro::Task<void> submitRentCharge(TenancyRentScreen::Openers::RentChargeSubmit submit, qint64 amount, QDate due,
                                   Completer<RentCharge> done)
{
    done.complete(co_await submit(NewRentCharge{amount, due}));
}

// Gives back an answer that is already settled: a reason completes it, no reason cancels it as
// closing the dialog would. The page therefore has nothing to wait for when it gets it.
Completer<QString> answer(std::optional<QString> reason)
{
    Completer<QString> completer;
    if (reason)
        completer.complete(*reason);
    else
        completer.cancel();
    return completer;
}

// The clipboard itself is not touched. The text goes into the list and the outcome returned is the
// one for which the page shows its clipboard message. `sent` is a bare pointer, so the list has to
// live as long as a share can still be started.
QCoro::Task<DueShareOutcome> copyToClipboard(QStringList* sent, QString text)
{
    sent->append(text);
    co_return DueShareOutcome::copiedToClipboard;
}

// A window showing the tenancy's rent page (its load under way), whose "Send Due" copies the message into
// `sent`.
struct SendDuePage {
    UlmoraApp window;
    QStringList sent;
    TenancyRentScreen* screen = nullptr;

    // The share callback captures `this` to reach `sent`, so an instance must stay where it was
    // built: a copy or a move would leave the callback writing into the old one. The tests
    // construct it in place for that reason.
    SendDuePage(const QString& workspaceId, const Tenant& tenant)
    {
        screen = new TenancyRentScreen(
            workspaceId, tenant, [this](QString text) { return copyToClipboard(&sent, text); },
            TenancyRentScreen::Openers{});
        window.setHome(screen);
        window.show();
    }
};

} // namespace

// The tests share one seeded tenancy, and Qt Test runs the slots in the order they are declared,
// so that order matters. loadsTheLedger needs the untouched seed,
// recordingReloadsBeforeTheSuccessSheet then pays off February and the fee, and
// addRentChargeStartsAtTheAgreedRent adds April. Tests that need a ledger in a state of their own
// seed a separate tenancy.
class LiveTestTenancyRentScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Builds the ledger that the later expectations count on. Amounts are in minor units, so
    // 1200000 is ₹12,000. The charges come before the payments because an allocation names the id
    // of the charge it pays, and the fees come last because they depend on what is still unpaid.
    void initTestCase()
    {
        // The page judges due dates by the local day, the back end by the landlord's business day.
        useIndiaAsLocalZone();
        m_session = LiveSignIn::sharedOwner(QStringLiteral("tenancy-rent"));
        m_today = LedgerSeed::businessToday();
        // The tests use both dates: the move-out test expects the dialog to offer Clock::today()
        // and the saved value to be m_today. If the two days differed, those checks would fail for
        // a reason unrelated to the page, so the run stops here instead.
        QCOMPARE(Clock::today(), m_today);

        SupabaseClient& client = SupabaseInitializer::client();
        SupabaseRentChargeRepository rentCharges(client);
        SupabasePaymentRepository payments(client);
        SupabaseOtherChargeRepository otherCharges(client);
        SupabaseUtilityChargeRepository utilityCharges(client);
        SupabaseLateFeeRepository lateFees(client);
        const QString ws = m_session.workspaceId;

        // Starts tomorrow, so the back end books no rent of its own for it.
        m_seed = LedgerSeed::addNamedTenancy(ws, {}, m_today.addDays(1), 1200000);
        const QString tenancyId = m_seed.tenancyId;
        const RentCharge january = awaitTask(rentCharges.createRentCharge(ws, tenancyId, 1200000, QDate(2025, 1, 5)));
        // Kept in a member because its id is compared later with the first item offered for
        // payment.
        m_february = awaitTask(rentCharges.createRentCharge(ws, tenancyId, 1200000, QDate(2025, 2, 5)));
        // The allocation equals the whole January charge, 1200000 of 1200000, which is what makes
        // its row read "Fully paid" and keeps it out of the items offered for payment.
        awaitTask(payments.recordPaymentWithAllocations(ws, tenancyId, 1200000, PaymentMethod::upi,
                                                        QDateTime(QDate(2025, 1, 6), QTime(10, 0)), {},
                                                        {{PayableChargeType::rent, january.id, 1200000}}));
        awaitTask(payments.recordPaymentWithAllocations(
            ws, tenancyId, 500000, PaymentMethod::cash, QDateTime(QDate(2025, 2, 10), QTime(9, 30)),
            QStringLiteral("Feb part"), {{PayableChargeType::rent, m_february.id, 500000}}));
        // 45050 minor units are ₹450.50. The due date of 20 February comes back as the date of the
        // offered item in loadsTheLedger.
        m_repair = awaitTask(
            otherCharges.createOtherCharge(ws, tenancyId, QStringLiteral("Tap repair"), 45050, QDate(2025, 2, 20)));
        // This bill carries the tenancy's id, unlike the water bill below, which belongs to the
        // same unit but has no tenancy. That difference alone decides that 80000 is offered for
        // payment and 30000 is not.
        m_bill = awaitTask(utilityCharges.createCharge(ws, m_seed.unitId, tenancyId, UtilityType::electricity,
                                                       UtilityBillingMode::fixed, QDate(2025, 2, 1), QDate(2025, 2, 28),
                                                       {}, {}, {}, 80000, 80000));
        // A bill of the unit while it stood empty: never this tenancy's to pay.
        awaitTask(utilityCharges.createCharge(ws, m_seed.unitId, std::nullopt, UtilityType::water,
                                              UtilityBillingMode::fixed, QDate(2024, 12, 1), QDate(2024, 12, 31), {},
                                              {}, {}, 30000, 30000));
        // A ₹300 fee on February's unpaid rent.
        awaitTask(lateFees.createRule(ws, tenancyId, LateFeeType::flat, 30000, 0, std::nullopt));
        // Has to run after January's payment and after the rule exists. January is then settled,
        // February still owes 700000, and a single fee of 30000 results; loadsTheLedger expects
        // exactly one fee row.
        awaitTask(lateFees.generateLateFees(ws));

        // Read back from the back end once the tenancy is there, since tenantOf insists on an
        // active tenancy and the page is opened with this tenant.
        m_tenant = tenantOf(m_seed.tenantId);
    }

    // Checks the seeded ledger from top to bottom, then clicks a payment card. The variables the
    // opener writes to are declared before the window, so they are still alive when the window and
    // its page are destroyed.
    void loadsTheLedger()
    {
        QString openedPayment;
        bool openedWithDetails = false;
        bool openedWithLoader = false;
        TenancyRentScreen::Openers openers;
        // Only notes what the page hands over: the payment, whether details came along, and
        // whether a loader did. Returning a plain page is enough for the navigator to gain a
        // route, without a second screen reading from the back end.
        openers.paymentDetails = [&](Payment payment, std::shared_ptr<PaymentDetailsLoader> loader,
                                     std::optional<PaymentDetailsData> cached) -> std::unique_ptr<Page> {
            openedPayment = payment.id;
            openedWithDetails = cached.has_value();
            openedWithLoader = loader != nullptr;
            return std::make_unique<StandInPage>();
        };
        UlmoraApp window;
        window.resize(900, 1000);
        auto* screen = new TenancyRentScreen(m_session.workspaceId, m_tenant, {}, openers);
        window.setHome(screen);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), TenancyRentScreen::LoadStatus::loaded, kTimeout);

        QCOMPARE(screen->appBar()->title(), QStringLiteral("Asha Rao"));
        QCOMPARE(screen->placeLabel()->text(), QStringLiteral("Lake View • A-101"));
        QCOMPARE(screen->agreedRentLabel()->text(), QStringLiteral("Agreed rent: ₹12,000/mo"));
        // The wording depends on whether the tenancy has a rule. The seed created one;
        // sendDueWithNothingOwed sees "Set up late fee rule" on a tenancy without one.
        QCOMPARE(screen->lateFeeRuleButton()->text(), QStringLiteral("Edit late fee rule"));
        QCOMPARE(screen->planMoveOutButton()->toolTip(), QStringLiteral("Plan Move-Out"));
        QCOMPARE(screen->moveOutButton()->toolTip(), QStringLiteral("Move Out"));

        // Due date ascending.
        QCOMPARE(texts(screen->findChildren<RentChargeRow*>()),
                 (QStringList{QStringLiteral("5 Jan 2025|Fully paid|₹12,000"),
                              QStringLiteral("5 Feb 2025|₹7,000 outstanding|₹12,000")}));
        QVERIFY(screen->lateFeesSection());
        QCOMPARE(screen->lateFeesOutstandingLabel()->text(), QStringLiteral("₹300 outstanding"));
        const QList<LateFeeChargeRow*> fees = screen->findChildren<LateFeeChargeRow*>();
        QCOMPARE(fees.size(), 1);
        QVERIFY(fees.first()->waiveButton());

        // Newest payment first; the details of both arrive and turn them into cards.
        QCOMPARE(screen->payments().size(), 2);
        // The February payment of the 10th is newer than the January one of the 6th, and its note
        // tells the two apart.
        QCOMPARE(screen->payments().first().referenceNote, std::optional<QString>(QStringLiteral("Feb part")));
        // The page counts as loaded before the payment details are in, so these need a wait of
        // their own.
        QTRY_VERIFY_WITH_TIMEOUT(screen->hasPaymentDetails(screen->payments().at(0).id) &&
                                     screen->hasPaymentDetails(screen->payments().at(1).id),
                                 kTimeout);
        // Rows are turned into cards as details arrive, so the number of rows is waited for and
        // not read once; only then is each one checked for details.
        QTRY_COMPARE_WITH_TIMEOUT(screen->findChildren<PaymentHistoryRow*>().size(), 2, kTimeout);
        for (const PaymentHistoryRow* row : screen->findChildren<PaymentHistoryRow*>())
            QVERIFY(row->hasDetails());
        // A card opens the payment's details with what the page already holds.
        PaymentHistoryRow* first = screen->findChildren<PaymentHistoryRow*>().first();
        // QTest::mouseClick aims at the centre of the widget when no position is given. Giving the
        // row and its card a real size first makes sure the click lands on the card whatever the
        // layout has done so far.
        first->resize(600, first->sizeHint().height());
        first->card()->resize(600, first->card()->sizeHint().height());
        QTest::mouseClick(first->card(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!openedPayment.isEmpty(), kTimeout);
        // The order in which findChildren returns the rows is not taken to be the order of the
        // payments, so either id is accepted.
        QVERIFY(openedPayment == screen->payments().at(0).id || openedPayment == screen->payments().at(1).id);
        QVERIFY(openedWithDetails);
        QVERIFY(openedWithLoader);
        QCOMPARE(window.navigator()->routeCount(), 2);

        // What is open for payment: rent, the tenancy's bill, the fee, the other charge; not the bill
        // of the empty unit.
        const QList<OutstandingChargeItem> items = screen->outstandingItems();
        // The order is checked as well as the number, because the next test picks items by
        // position: 0 for rent, 2 for the fee and 3 for the other charge.
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0].kind, OutstandingChargeKind::rent);
        QCOMPARE(items[0].chargeRefId, m_february.id);
        // February's 1200000 less the 500000 paid in cash leaves 700000, the ₹7,000 shown in its
        // row.
        QCOMPARE(items[0].outstandingMinorUnits, 700000);
        QCOMPARE(items[1].kind, OutstandingChargeKind::utility);
        QCOMPARE(items[1].chargeRefId, m_bill.id);
        QCOMPARE(items[1].label, QStringLiteral("Electricity"));
        QCOMPARE(items[1].outstandingMinorUnits, 80000);
        QCOMPARE(items[2].kind, OutstandingChargeKind::lateFee);
        QCOMPARE(items[2].label, QStringLiteral("Late fee"));
        QCOMPARE(items[2].outstandingMinorUnits, 30000);
        QCOMPARE(items[3].kind, OutstandingChargeKind::other);
        QCOMPARE(items[3].label, QStringLiteral("Tap repair"));
        QCOMPARE(items[3].chargeRefId, m_repair.id);
        QCOMPARE(items[3].date.date(), QDate(2025, 2, 20));
    }

    void recordingReloadsBeforeTheSuccessSheet()
    {
        UlmoraApp window;
        TenancyRentScreen* screen = nullptr;
        // Starts at -1 so that a sheet that was not opened cannot be mistaken for one opened over
        // an empty history.
        int paymentsWhenSheetOpened = -1;
        qint64 sheetAmount = 0;
        QList<OutstandingChargeItem> offered;
        // Written without braces because it is compared as text with the id of the stored payment,
        // and the back end returns ids in that form.
        const QString paymentKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        TenancyRentScreen::Openers openers;
        openers.recordPayment = [&](QWidget*, TenancyRentScreen::Openers::PaymentSubmit submit,
                                    QList<OutstandingChargeItem> items, TenancyRentScreen::Openers::PaymentReload) {
            offered = items;
            RecordPaymentSubmission entry;
            // More than is allocated below: 700000 for the rent and 30000 for the fee make 730000,
            // so 70000 of the payment is tied to no charge.
            entry.amountMinorUnits = 800000;
            entry.method = PaymentMethod::bank;
            entry.paidAt = QDateTime(m_today, QTime(11, 0));
            entry.referenceNote = QStringLiteral("NEFT 9");
            entry.paymentKey = paymentKey;
            // The fee, and a zero entry that sends no line.
            entry.allocationsByChargeId = {
                {items[0].chargeRefId, 700000}, {items[2].chargeRefId, 30000}, {items[3].chargeRefId, 0}};
            Completer<bool> done;
            // The task returned is dropped on purpose. The coroutine goes on by itself and
            // completes `done`, which the page is already waiting for by then.
            submitPayment(submit, entry, done);
            return done;
        };
        openers.paymentSuccess = [&](QWidget*, qint64 amount) {
            // Read at the moment the sheet opens, not after the test's wait. The two seeded
            // payments plus the new one make 3, which is possible only if the reload came first.
            paymentsWhenSheetOpened = static_cast<int>(screen->payments().size());
            sheetAmount = amount;
            Completer<PaymentSuccessAction> choice;
            choice.complete(PaymentSuccessAction::done);
            return choice;
        };
        // The success opener captured `screen` by reference while it was still null. It runs only
        // after the button is pressed, so the assignment here comes in time.
        screen = new TenancyRentScreen(m_session.workspaceId, m_tenant, {}, openers);
        window.setHome(screen);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), TenancyRentScreen::LoadStatus::loaded, kTimeout);
        const int loads = screen->loadCount();

        screen->recordPaymentButton()->click();
        // The sheet is the last step of the flow, so once its amount has arrived the reload is
        // over and the checks below need no waiting.
        QTRY_COMPARE_WITH_TIMEOUT(sheetAmount, 800000, kTimeout);
        QCOMPARE(offered.size(), 4);
        QCOMPARE(screen->loadCount(), loads + 1);
        QCOMPARE(paymentsWhenSheetOpened, 3);
        const Payment newest = screen->payments().first();
        // The dialog's key became the payment's id.
        QCOMPARE(newest.id, paymentKey);
        QCOMPARE(newest.amountMinorUnits, 800000);
        QCOMPARE(newest.method, PaymentMethod::bank);
        QCOMPARE(newest.referenceNote, std::optional<QString>(QStringLiteral("NEFT 9")));
        // The last rent charge is still February here, as April is added by a later test: 1200000
        // less 500000 less 700000 is 0.
        QCOMPARE(screen->outstandingFor(screen->rentCharges().last()), 0);
        QCOMPARE(screen->lateFeesOutstandingMinorUnits(), 0);
        // Two lines went to the back end: the rent and the fee.
        QCOMPARE(LedgerSeed::sqlValue(QStringLiteral("select count(*) from public.payment_allocations "
                                                     "where payment_id = '%1'")
                                          .arg(newest.id)),
                 QStringLiteral("2"));
        QCOMPARE(texts(screen->findChildren<RentChargeRow*>()).last(), QStringLiteral("5 Feb 2025|Fully paid|₹12,000"));
    }

    // "View receipt" on the success sheet opens the details of the payment just recorded.
    void viewReceiptOpensTheRecordedPayment()
    {
        // A tenancy of its own keeps this payment the only one in its history and leaves the
        // shared ledger as the following tests expect it.
        const LedgerSeed::Tenancy seed = LedgerSeed::addNamedTenancy(
            m_session.workspaceId, {QStringLiteral("Sea View"), QStringLiteral("D-4"), QStringLiteral("Kiran Das")},
            m_today.addDays(1), 800000);
        const QString paymentKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        std::optional<QString> opened;
        TenancyRentScreen::Openers openers;
        openers.recordPayment = [&](QWidget*, TenancyRentScreen::Openers::PaymentSubmit submit,
                                    QList<OutstandingChargeItem>, TenancyRentScreen::Openers::PaymentReload) {
            RecordPaymentSubmission entry;
            // One rupee with no allocations: nothing is charged to this tenancy, and a payment may
            // be recorded without naming a charge.
            entry.amountMinorUnits = 100;
            entry.method = PaymentMethod::cash;
            entry.paidAt = QDateTime(m_today, QTime(12, 0));
            entry.paymentKey = paymentKey;
            Completer<bool> done;
            submitPayment(submit, entry, done);
            return done;
        };
        openers.paymentSuccess = [](QWidget*, qint64) {
            Completer<PaymentSuccessAction> choice;
            choice.complete(PaymentSuccessAction::viewReceipt);
            return choice;
        };
        openers.paymentDetails = [&](Payment payment, std::shared_ptr<PaymentDetailsLoader>,
                                     std::optional<PaymentDetailsData>) -> std::unique_ptr<Page> {
            opened = payment.id;
            return std::make_unique<StandInPage>();
        };
        UlmoraApp window;
        auto* screen = new TenancyRentScreen(m_session.workspaceId, tenantOf(seed.tenantId), {}, openers);
        window.setHome(screen);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), TenancyRentScreen::LoadStatus::loaded, kTimeout);

        screen->recordPaymentButton()->click();
        // `opened` stays empty until the details opener runs, so this waits for the page to be
        // opened and checks in the same step that it is for the right payment.
        QTRY_COMPARE_WITH_TIMEOUT(opened, std::optional<QString>(paymentKey), kTimeout);
        QCOMPARE(window.navigator()->routeCount(), 2);
        QCOMPARE(screen->payments().first().id, paymentKey);
    }

    // Presses "Waive" twice on the same fee, first with a blank reason and then with a real one,
    // and checks both the page and the stored adjustments after each.
    void waivingNeedsAReason()
    {
        // A fresh fee to waive: a second tenancy with an overdue rent and a rule.
        SupabaseClient& client = SupabaseInitializer::client();
        SupabaseRentChargeRepository rentCharges(client);
        SupabaseLateFeeRepository lateFees(client);
        const LedgerSeed::Tenancy seed = LedgerSeed::addNamedTenancy(
            m_session.workspaceId, {QStringLiteral("Hill Side"), QStringLiteral("B-2"), QStringLiteral("Vikram Shah")},
            m_today.addDays(1), 900000);
        // Due on 1 March 2025 and not paid, so the flat rule below gives exactly one fee of 25000,
        // or ₹250.
        awaitTask(rentCharges.createRentCharge(m_session.workspaceId, seed.tenancyId, 900000, QDate(2025, 3, 1)));
        awaitTask(
            lateFees.createRule(m_session.workspaceId, seed.tenancyId, LateFeeType::flat, 25000, 0, std::nullopt));
        awaitTask(lateFees.generateLateFees(m_session.workspaceId));

        // The opener captures this by reference and reads it on each press, so changing it later
        // changes the next answer without building another page.
        std::optional<QString> typed = QStringLiteral("   ");
        int asked = 0;
        TenancyRentScreen::Openers openers;
        openers.waiveLateFee = [&](QWidget*) {
            ++asked;
            return answer(typed);
        };
        UlmoraApp window;
        auto* screen = new TenancyRentScreen(m_session.workspaceId, tenantOf(seed.tenantId), {}, openers);
        window.setHome(screen);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), TenancyRentScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(screen->lateFeesOutstandingMinorUnits(), 25000);
        const int loads = screen->loadCount();

        // A reason of spaces does nothing.
        screen->findChildren<LateFeeChargeRow*>().first()->waiveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(asked, 1, kTimeout);
        // Lets the page act on the answer before the test looks for effects. Without this,
        // "nothing happened" could hold merely because the page had not got that far.
        QCoreApplication::processEvents();
        QCOMPARE(screen->loadCount(), loads);
        // An adjustment knows only its fee, so the tenancy is reached through the fee's own row;
        // filtering by it keeps fees of other tenancies out of the count.
        QCOMPARE(LedgerSeed::sqlValue(QStringLiteral("select count(*) from public.late_fee_adjustments a join "
                                                     "public.late_fee_charges f on f.id = a.late_fee_charge_id "
                                                     "where f.tenancy_id = '%1'")
                                          .arg(seed.tenancyId)),
                 QStringLiteral("0"));

        typed = QStringLiteral("  Goodwill  ");
        screen->findChildren<LateFeeChargeRow*>().first()->waiveButton()->click();
        // The count is waited for before the status, because the status still says loaded from the
        // first load and would pass at once. The second wait then covers a reload that is counted
        // but not finished.
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadCount(), loads + 1, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), TenancyRentScreen::LoadStatus::loaded, kTimeout);
        // Still listed, owed no more, not offered for payment.
        QVERIFY(screen->lateFeeCharges().first().adjustment.has_value());
        QCOMPARE(screen->lateFeesOutstandingLabel()->text(), QStringLiteral("₹0 outstanding"));
        const QList<LateFeeChargeRow*> rows = screen->findChildren<LateFeeChargeRow*>();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()->amountText(), QStringLiteral("Waived — no longer owed"));
        for (const OutstandingChargeItem& item : screen->outstandingItems())
            QVERIFY(item.kind != OutstandingChargeKind::lateFee);
        // The reason typed as "  Goodwill  " is stored without the spaces around it.
        QCOMPARE(LedgerSeed::sqlValue(QStringLiteral("select a.reason from public.late_fee_adjustments a join "
                                                     "public.late_fee_charges f on f.id = a.late_fee_charge_id "
                                                     "where f.tenancy_id = '%1'")
                                          .arg(seed.tenancyId)),
                 QStringLiteral("Goodwill"));
    }

    void addRentChargeStartsAtTheAgreedRent()
    {
        std::optional<qint64> offeredDefault;
        TenancyRentScreen::Openers openers;
        const QDate due(2025, 4, 5);
        openers.addRentCharge = [&](QWidget*, qint64 defaultAmount,
                                    TenancyRentScreen::Openers::RentChargeSubmit submit) {
            offeredDefault = defaultAmount;
            Completer<RentCharge> done;
            submitRentCharge(submit, defaultAmount, due, done);
            return done;
        };
        UlmoraApp window;
        auto* screen = new TenancyRentScreen(m_session.workspaceId, m_tenant, {}, openers);
        window.setHome(screen);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), TenancyRentScreen::LoadStatus::loaded, kTimeout);
        const int loads = screen->loadCount();
        screen->addRentChargeButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadCount(), loads + 1, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), TenancyRentScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(offeredDefault, std::optional<qint64>(1200000));
        // Rent charges are listed by due date, so 5 April comes after January and February and is
        // the last one.
        QCOMPARE(screen->rentCharges().last().dueDate, due);
        QCOMPARE(texts(screen->findChildren<RentChargeRow*>()).last(),
                 QStringLiteral("5 Apr 2025|₹12,000 outstanding|₹12,000"));
    }

    // The shared ledger still owes at least the electricity bill, the repair and April's rent at
    // this point, so there is a message to send.
    void sendDueSharesOnceAndTellsOfTheClipboard()
    {
        SendDuePage page(m_session.workspaceId, m_tenant);
        TenancyRentScreen* screen = page.screen;
        const QStringList& sent = page.sent;
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), TenancyRentScreen::LoadStatus::loaded, kTimeout);
        SnackBarHost* snackBar = SnackBarHost::of(screen);
        QVERIFY(snackBar);

        screen->sendDueButton()->click();
        // Checked straight after the click with no event processed in between: the page has to
        // mark itself busy before its first wait, or a quick second press could get through.
        QVERIFY(screen->isSendingDue());
        QVERIFY(screen->sendDueButton()->isBusy());
        screen->actions()->sendDue(); // a second press while the first runs
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isSendingDue(), kTimeout);
        // Two requests, one message: the second call found the first still running. It was made on
        // the actions object directly, so this does not rest on the button refusing a click.
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().startsWith(QStringLiteral("Payment Due — Ulmora")));
        QVERIFY(sent.first().contains(QStringLiteral("Asha Rao")));
        QCOMPARE(snackBar->currentText(), QStringLiteral("Due message copied to clipboard."));
        QVERIFY(!screen->sendDueButton()->isBusy());
    }

    // A refresh (F5 runs the page's load) that cuts short the load Send Due waits for leaves nothing
    // to share: the page says so with "Retry", which sends once the page has loaded.
    void sendDueCutShortByARefreshSaysSo()
    {
        SendDuePage page(m_session.workspaceId, m_tenant);
        TenancyRentScreen* screen = page.screen;
        const QStringList& sent = page.sent;
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), TenancyRentScreen::LoadStatus::loaded, kTimeout);
        SnackBarHost* snackBar = SnackBarHost::of(screen);
        // The bar with "Retry" has to outlast the wait for the page to load below, which may take
        // up to 30000 ms; a bar that hid itself sooner would take the button with it.
        snackBar->setAutoHideMs(60000);

        screen->sendDueButton()->click();
        // Called before control returns to the event loop, so Send Due has had no chance to take
        // in the answer of its own load.
        screen->load(); // the refresh, while Send Due's own load runs
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isSendingDue(), kTimeout);
        if (!sent.isEmpty()) {
            // On a slow machine the refresh may have finished before Send Due's own read came
            // back: then Send Due shared what the refresh read, and said so.
            QCOMPARE(sent.size(), 1);
            QCOMPARE(snackBar->currentText(), QStringLiteral("Due message copied to clipboard."));
            return;
        }
        QCOMPARE(snackBar->currentText(), QString::fromUtf8(TenancyRentScreen::kRefreshFailedMessage));
        // "Retry" is pressed only after the refresh has finished, so that the retried send is not
        // competing with it.
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), TenancyRentScreen::LoadStatus::loaded, kTimeout);

        auto* retry = snackBar->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
        QVERIFY(retry);
        QCOMPARE(retry->text(), QStringLiteral("Retry"));
        retry->click();
        // The text is added to `sent` before the page learns the outcome, so the message in the
        // bar may appear slightly later and gets a wait of its own.
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, kTimeout);
        QTRY_COMPARE(snackBar->currentText(), QStringLiteral("Due message copied to clipboard."));
    }

    void sendDueWithNothingOwed()
    {
        // The tenancy starts tomorrow and gets no charges, payments or late-fee rule, which gives
        // the empty texts, the missing fee section and the "Set up" wording checked below.
        const LedgerSeed::Tenancy seed = LedgerSeed::addNamedTenancy(
            m_session.workspaceId, {QStringLiteral("Palm Court"), QStringLiteral("C-3"), QStringLiteral("Meena Iyer")},
            m_today.addDays(1), 700000);
        Tenant tenant = tenantOf(seed.tenantId);
        SendDuePage page(m_session.workspaceId, tenant);
        TenancyRentScreen* screen = page.screen;
        const QStringList& sent = page.sent;
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), TenancyRentScreen::LoadStatus::loaded, kTimeout);
        QStringList empty;
        // Searched within the page's body only, so empty states elsewhere in the window do not
        // count. The list also fixes their order: charges first, then payments.
        for (const AppEmptyState* state : screen->body()->findChildren<AppEmptyState*>())
            empty << state->message();
        QCOMPARE(empty, (QStringList{QStringLiteral("No rent charges yet. Add one to get started."),
                                     QStringLiteral("No payments recorded yet.")}));
        QVERIFY(!screen->lateFeesSection());
        QCOMPARE(screen->lateFeeRuleButton()->text(), QStringLiteral("Set up late fee rule"));

        screen->sendDueButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isSendingDue(), kTimeout);
        QVERIFY(sent.isEmpty());
        QCOMPARE(SnackBarHost::of(screen)->currentText(),
                 QStringLiteral("Nothing due — this tenant has no outstanding balance."));
    }

    // Saves and then clears the planned date through the real dialog, comparing the stored value
    // each time. The shared tenancy ends without a planned date, as it began.
    void planMoveOutSavesAndClears()
    {
        UlmoraApp window;
        auto* screen = new TenancyRentScreen(m_session.workspaceId, m_tenant, {}, TenancyRentScreen::Openers{});
        window.setHome(screen);
        window.show();
        Navigator* navigator = window.navigator();
        SnackBarHost* snackBar = SnackBarHost::of(screen);
        // A missing date is turned into the word 'none', so a cleared plan is compared as a
        // definite value and not as whatever text a null would give.
        const QString plannedSql =
            QStringLiteral("select coalesce(planned_move_out_date::text, 'none') from public.tenancies where id = '%1'")
                .arg(m_seed.tenancyId);

        screen->planMoveOutButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PlanMoveOutDialog*>(navigator->topRoute()), kTimeout);
        // Looked up again because the macro above only tests its condition and keeps nothing. The
        // dialog is a route of its own on top of the page.
        auto* dialog = qobject_cast<PlanMoveOutDialog*>(navigator->topRoute());
        QCOMPARE(dialog->title(), QStringLiteral("Plan move-out"));
        // With nothing planned yet the dialog starts at today. The test saves without changing it,
        // which is why m_today is the date expected in the table.
        QCOMPARE(dialog->date().date(), Clock::today());
        dialog->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(snackBar->currentText(), QStringLiteral("Planned move-out saved."), kTimeout);
        QCOMPARE(LedgerSeed::sqlValue(plannedSql), m_today.toString(Qt::ISODate));
        // Removes the first message so that the wait after the second dialog is answered by that
        // dialog's own message.
        snackBar->dismissCurrent();

        screen->planMoveOutButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PlanMoveOutDialog*>(navigator->topRoute()), kTimeout);
        qobject_cast<PlanMoveOutDialog*>(navigator->topRoute())->clearButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(snackBar->currentText(), QStringLiteral("Planned move-out cleared."), kTimeout);
        QCOMPARE(LedgerSeed::sqlValue(plannedSql), QStringLiteral("none"));
    }

    void completedMoveOutClosesThePage()
    {
        // A QPointer turns null when its page is destroyed, so a settlement left over from the
        // first round does not remain as a dangling pointer.
        QPointer<Page> settlement;
        TenancyRentScreen::Openers openers;
        openers.moveOutSettlement = [&](QString workspaceId, Tenant tenant) {
            auto page = std::make_unique<StandInPage>();
            // Puts the workspace and tenancy the page passed on into the object name, where the
            // test can read them back without a page type made for it.
            page->setObjectName(workspaceId + QLatin1Char('/') + tenant.activeTenancyId.value_or(QString()));
            settlement = page.get();
            return page;
        };
        UlmoraApp window;
        // A page underneath is needed here: the rent page closes itself in the end, and the
        // navigator must have something to go back to.
        window.setHome(new StandInPage);
        window.show();
        Navigator* navigator = window.navigator();
        auto page = std::make_unique<TenancyRentScreen>(m_session.workspaceId, m_tenant,
                                                        TenancyRentScreen::ShareDueMessage{}, openers);
        // Taken before the page is moved into the navigator, since `page` is null afterwards.
        QPointer<TenancyRentScreen> screen = page.get();
        navigator->push<bool>(std::move(page));
        QCOMPARE(navigator->routeCount(), 2);

        // Leaving the settlement without settling keeps the page.
        screen->moveOutButton()->click();
        QVERIFY(settlement);
        QCOMPARE(settlement->objectName(), m_session.workspaceId + QLatin1Char('/') + m_seed.tenancyId);
        settlement->dismiss();
        QTRY_COMPARE_WITH_TIMEOUT(navigator->routeCount(), 2, kTimeout);
        // The route count drops when the settlement leaves, but the rent page may handle the empty
        // result only later. Handling the pending events first makes the next check meaningful.
        QCoreApplication::processEvents();
        QVERIFY(screen && screen->isShown());

        screen->moveOutButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(settlement, kTimeout);
        settlement->closeWith(true);
        // Three routes go down to one: the settlement closes with true, and the rent page follows
        // it.
        QTRY_COMPARE_WITH_TIMEOUT(navigator->routeCount(), 1, kTimeout);
        // Either state is accepted, since a closed page may already be destroyed or only be
        // hidden.
        QVERIFY(!screen || !screen->isShown());
    }

    // A long history: while the details of every payment arrive, each turning its row into a card,
    // no row or card is ever shown as a window of its own.
    void aLongHistoryStaysInsideThePage()
    {
        // Seeds its own tenancy, because 50 more payments in the shared one would upset the counts
        // of the other tests.
        const QString ws = m_session.workspaceId;
        LedgerSeed::TenancyNames names;
        names.tenantName = QStringLiteral("Ravi Menon");
        names.unitLabel = QStringLiteral("B-202");
        const LedgerSeed::Tenancy seed = LedgerSeed::addNamedTenancy(ws, names, m_today.addDays(1), 900000);
        SupabasePaymentRepository payments(SupabaseInitializer::client());
        for (int i = 0; i < 50; ++i) {
            awaitTask(payments.recordPaymentWithAllocations(ws, seed.tenancyId, 100000 + i, PaymentMethod::upi,
                                                            QDateTime(QDate(2025, 1, 1).addDays(i), QTime(10, 0)), {},
                                                            {}));
        }

        // Created before the window so that it watches from the very first show; anything apart
        // from the test's own window is reported at the end by `besides`.
        const ShownWindows windows;
        UlmoraApp window;
        window.resize(900, 800);
        auto* screen = new TenancyRentScreen(ws, tenantOf(seed.tenantId), {}, TenancyRentScreen::Openers{});
        window.setHome(screen);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), TenancyRentScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(screen->payments().size(), 50);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(screen->payments().begin(), screen->payments().end(),
                                             [&](const Payment& p) { return screen->hasPaymentDetails(p.id); }),
                                 kTimeout);
        QTRY_COMPARE(screen->findChildren<PaymentHistoryRow*>().size(), 50);
        // QWidget::window() returns the widget itself when it has no parent, so this comparison
        // catches a row that is not inside the page. The check after the loop catches one that was
        // a window for a while and has since been put in its place.
        for (const PaymentHistoryRow* row : screen->findChildren<PaymentHistoryRow*>())
            QVERIFY(row->hasDetails() && row->window() == &window);
        QVERIFY2(windows.besides(&window).isEmpty(), qPrintable(windows.besides(&window).join(QStringLiteral(", "))));
    }

    // The program's own pages and dialogs: "Move Out" opens the settlement of this tenancy, a
    // payment card the payment's details, "Add other charge" the other charge dialog.
    void standardOpenersOpenTheProgramsPages()
    {
        UlmoraApp window;
        window.setHome(new StandInPage);
        window.show();
        Navigator* navigator = window.navigator();
        // Built without the openers argument, unlike the pages in the other tests, so the real
        // pages and dialogs are opened.
        auto page =
            std::make_unique<TenancyRentScreen>(m_session.workspaceId, m_tenant, TenancyRentScreen::ShareDueMessage{});
        QPointer<TenancyRentScreen> screen = page.get();
        navigator->push<bool>(std::move(page));
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), TenancyRentScreen::LoadStatus::loaded, kTimeout);
        // Cards exist only once the details are in, and the click further down needs a card.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(screen->payments().begin(), screen->payments().end(),
                                             [&](const Payment& p) { return screen->hasPaymentDetails(p.id); }),
                                 kTimeout);

        screen->moveOutButton()->click();
        MoveOutSettlementScreen* settlement = nullptr;
        // The assignment inside the condition is intended: it is repeated until the cast succeeds,
        // and the pointer is then ready for the checks below.
        QTRY_VERIFY_WITH_TIMEOUT((settlement = qobject_cast<MoveOutSettlementScreen*>(navigator->topRoute())),
                                 kTimeout);
        QCOMPARE(settlement->workspaceId(), m_session.workspaceId);
        QCOMPARE(settlement->tenant().activeTenancyId, std::optional<QString>(m_seed.tenancyId));
        QCOMPARE(settlement->tenant().unitId, m_tenant.unitId);
        // Waits for the settlement's load to end, whichever way it ends. Only the page's identity
        // and its tenant matter here, and it is then left without settling anything.
        QTRY_VERIFY_WITH_TIMEOUT(settlement->status() != MoveOutSettlementScreen::LoadStatus::loading, kTimeout);
        settlement->dismiss();
        // The cast gives both sides the same pointer type, which QCOMPARE needs. The rent page
        // must be on top again before the next click.
        QTRY_COMPARE_WITH_TIMEOUT(navigator->topRoute(), static_cast<Route*>(screen.data()), kTimeout);
        QCoreApplication::processEvents(); // the page takes in the settlement's empty result

        PaymentHistoryRow* row = screen->findChildren<PaymentHistoryRow*>().first();
        QVERIFY(row->hasDetails());
        row->card()->resize(600, row->card()->sizeHint().height());
        QTest::mouseClick(row->card(), Qt::LeftButton);
        PaymentDetailsScreen* details = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((details = qobject_cast<PaymentDetailsScreen*>(navigator->topRoute())), kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(details->loadStatus(), PaymentDetailsScreen::LoadStatus::loaded, kTimeout);
        QVERIFY(details->details().has_value());
        details->dismiss();
        QTRY_COMPARE_WITH_TIMEOUT(navigator->topRoute(), static_cast<Route*>(screen.data()), kTimeout);

        screen->addOtherChargeButton()->click();
        AddOtherChargeDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = qobject_cast<AddOtherChargeDialog*>(navigator->topRoute())), kTimeout);
        // Taken while the dialog is open, so that the same number after closing it shows that a
        // cancelled dialog causes no reload.
        const int loads = screen->loadCount();
        dialog->dismiss();
        QTRY_COMPARE_WITH_TIMEOUT(navigator->topRoute(), static_cast<Route*>(screen.data()), kTimeout);
        QCoreApplication::processEvents(); // the page takes in the cancelled dialog
        QVERIFY(screen->isShown());
        QCOMPARE(screen->loadCount(), loads);
    }

private:
    // Reads the tenant anew and aborts the whole run if it or its active tenancy is missing.
    // QVERIFY is of no use here, as it leaves by a plain return and this method has a value to
    // give back. It is not a slot, so Qt Test does not run it as a test.
    Tenant tenantOf(const QString& tenantId)
    {
        SupabaseTenantRepository tenants(SupabaseInitializer::client());
        const std::optional<Tenant> tenant = awaitTask(tenants.getTenant(tenantId));
        if (!tenant || !tenant->activeTenancyId)
            qFatal("The seeded tenant has no active tenancy.");
        return *tenant;
    }

    LiveSignIn::Owner m_session;
    // The business day on which the run began. Seeded tenancies start on the day after it, so that
    // the back end books no rent for them.
    QDate m_today;
    LedgerSeed::Tenancy m_seed;
    // Read once after seeding and passed to each page on the shared tenancy; it is not refreshed
    // when a test changes the ledger.
    Tenant m_tenant;
    // The charge as it was created, before the part payment. The tests use its id and take the
    // amount still owed from the page.
    RentCharge m_february;
    OtherCharge m_repair;
    UtilityCharge m_bill;
};

QTEST_MAIN(LiveTestTenancyRentScreen)
#include "live_test_tenancy_rent_screen.moc"
