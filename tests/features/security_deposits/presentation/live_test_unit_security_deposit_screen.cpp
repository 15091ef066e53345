// The unit security deposit page and its dialogs against the local back end.

#include "core/utils/short_date.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/load_state_view.h"
#include "features/security_deposits/presentation/security_deposit_setup_dialog.h"
#include "features/security_deposits/presentation/security_deposit_transaction_dialog.h"
#include "features/security_deposits/presentation/security_deposit_transaction_row.h"
#include "features/security_deposits/presentation/unit_security_deposit_screen.h"
#include "platform/clock/clock.h"
#include "platform/ui/navigator.h"
#include "platform/ui/window_layers.h"

#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"
#include "support/page_test_window.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

namespace {

// Takes a unit's security deposit page through setup, movements, settlement and a change of
// tenancy against the local back end. The tests share one owner and one window, while those that
// open a page seed a tenancy of their own, so their ledgers do not mix. Helpers press a button on
// the page, wait for its dialog and fill it in; the result is then awaited on the page and not on
// the dialog. Amounts are typed in rupees and compared in paise, so "10000" becomes 1000000. The
// label and balance texts are checked directly through static functions.
constexpr int kTimeout = 30000;

// Builds the unit by hand from the seeded ids. The property name and the label are fixed text and
// are not read from the database.
RentalUnit unitOf(const LedgerSeed::Tenancy& tenancy)
{
    RentalUnit unit;
    unit.id = tenancy.unitId;
    unit.propertyId = tenancy.propertyId;
    unit.propertyName = QStringLiteral("Lake View");
    unit.label = QStringLiteral("A-101");
    return unit;
}

// An ended tenancy of the unit, for a tenant of its own.
void addEndedTenancy(const QString& workspaceId, const QString& unitId, const QDate& start, const QDate& end)
{
    // The tenant goes in first because the tenancy refers to it. The id is made once and bound to
    // one variable, so both statements use the same value.
    LiveClient::runSql(
        QStringLiteral(
            "insert into public.tenants (id, workspace_id, full_name) values (:'t', :'ws', 'Earlier Tenant');\n"
            "insert into public.tenancies (workspace_id, unit_id, tenant_id, start_date, end_date, "
            "agreed_rent_minor_units, state) values (:'ws', :'u', :'t', :'start', :'end', 100000, 'ended');\n"),
        {{QStringLiteral("ws"), workspaceId},
         {QStringLiteral("u"), unitId},
         {QStringLiteral("t"), LedgerSeed::unknownId()},
         {QStringLiteral("start"), start.toString(Qt::ISODate)},
         {QStringLiteral("end"), end.toString(Qt::ISODate)}});
}

} // namespace

class LiveTestUnitSecurityDepositScreen : public QObject {
    Q_OBJECT

    LiveSignIn::Owner m_owner;
    std::unique_ptr<WindowLayers> m_layers;

    // Returns while the page may still be loading, so callers wait on status() first. The raw
    // pointer is taken before the move, since the navigator owns the page afterwards.
    UnitSecurityDepositScreen* open(const RentalUnit& unit)
    {
        auto page = std::make_unique<UnitSecurityDepositScreen>(unit);
        UnitSecurityDepositScreen* screen = page.get();
        m_layers->navigator()->push<bool>(std::move(page));
        return screen;
    }

    // Clicks the button with the given object name and waits until a dialog of the wanted type is
    // shown. The result is null if none was found, so callers verify it before use.
    template <typename Dialog>
    Dialog* openDialog(UnitSecurityDepositScreen* screen, const QString& button)
    {
        shownChild<AppButton>(screen, button)->click();
        Dialog* dialog = nullptr;
        // The QTRY macros leave with a plain return, which a function that returns a pointer does
        // not allow, so the wait sits in a lambda. On a timeout only the lambda ends, and the
        // caller goes on.
        [&] { QTRY_VERIFY_WITH_TIMEOUT((dialog = m_layers->findChild<Dialog*>()) && dialog->isShown(), kTimeout); }();
        return dialog;
    }

    // Records one movement and returns once the page's history has grown by one, so the balance
    // can be read straight afterwards. A check that fails in here ends only this helper, not the
    // test that called it.
    void record(UnitSecurityDepositScreen* screen, const QString& button, const QString& amount, const QString& reason)
    {
        // Counted before the dialog opens, so the wait is relative and works at any point of a
        // test.
        const qsizetype before = screen->transactions().size();
        auto* dialog = openDialog<SecurityDepositTransactionDialog>(screen, button);
        QVERIFY(dialog);
        dialog->amountField()->setText(amount);
        dialog->reasonField()->setText(reason);
        dialog->submit();
        QTRY_COMPARE_WITH_TIMEOUT(screen->transactions().size(), before + 1, kTimeout);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_owner = LiveSignIn::sharedOwner(QStringLiteral("deposit-page"));
        m_layers = pageTestWindow(QSize(900, 800));
    }

    void cleanupTestCase() { m_layers.reset(); }

    void tenancyLabels()
    {
        // A default Tenancy counts as current. Once ended, it is labelled by its end date, or as
        // history when it has none.
        Tenancy tenancy;
        QCOMPARE(UnitSecurityDepositScreen::tenancyLabel(tenancy), QStringLiteral("Current tenancy"));
        tenancy.state = TenancyState::ended;
        QCOMPARE(UnitSecurityDepositScreen::tenancyLabel(tenancy), QStringLiteral("Tenancy history"));
        tenancy.endDate = QDate(2026, 3, 5);
        QCOMPARE(UnitSecurityDepositScreen::tenancyLabel(tenancy), QStringLiteral("Ended 5 Mar 2026"));
    }

    void aUnitWithOnlyAnUpcomingTenancyHasNoDeposit()
    {
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, Clock::today().addDays(10), 100000);
        // The state is written directly because the page is to be tested against an upcoming
        // tenancy, whatever state the seeding gives.
        LiveClient::runSql(QStringLiteral("update public.tenancies set state = 'upcoming' where id = :'tn'"),
                           {{QStringLiteral("tn"), tenancy.tenancyId}});
        UnitSecurityDepositScreen* screen = open(unitOf(tenancy));
        // The error is the expected end of this load: an upcoming tenancy does not count as one
        // the unit has had.
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), UnitSecurityDepositScreen::LoadStatus::error, kTimeout);
        QCOMPARE(screen->errorText(), std::optional<QString>(QStringLiteral(
                                          "This unit has never had a tenancy — a security deposit requires one.")));
        screen->dismiss();
    }

    // Follows one deposit to its end: 10,000 received, 2,500 deducted, a refund of 7,500.01
    // refused and one of 7,500 accepted, which leaves 0 and allows the settlement. Each step
    // relies on the balance the one before it left.
    void depositIsSetUpMovedAndSettled()
    {
        const QDate today = Clock::today();
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, today.addDays(-100), 1000000);
        // The periods follow each other without overlap, and the last ends the day before the
        // current tenancy starts. They are inserted oldest first, so the expected list, latest end
        // first, cannot come from the order of insertion.
        addEndedTenancy(m_owner.workspaceId, tenancy.unitId, today.addYears(-3), today.addYears(-2));
        addEndedTenancy(m_owner.workspaceId, tenancy.unitId, today.addYears(-2).addDays(1), today.addDays(-101));
        UnitSecurityDepositScreen* screen = open(unitOf(tenancy));
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), UnitSecurityDepositScreen::LoadStatus::loaded, kTimeout);

        // The current tenancy first and chosen, then the ended ones, the latest end first.
        auto* selector = shownChild<QComboBox>(screen, QStringLiteral("tenancySelector"));
        QVERIFY(selector);
        QStringList entries;
        for (int i = 0; i < selector->count(); ++i)
            entries.append(selector->itemText(i));
        QCOMPARE(entries, (QStringList{QStringLiteral("Current tenancy"),
                                       QStringLiteral("Ended ") + formatShortDate(today.addDays(-101)),
                                       QStringLiteral("Ended ") + formatShortDate(today.addYears(-2))}));
        QCOMPARE(screen->selectedTenancyId(), std::optional<QString>(tenancy.tenancyId));
        QVERIFY(shownChild<QLabel>(screen, QStringLiteral("notSetUp")));

        // An agreed amount below 0 or none is refused; 0.125 rupees is 13 paise.
        auto* setup = openDialog<SecurityDepositSetupDialog>(screen, QStringLiteral("setUpButton"));
        QVERIFY(setup);
        // Both texts are tried in the same dialog, which stays open after a refusal.
        for (const QString& text : {QStringLiteral("-1"), QString()}) {
            setup->amountField()->setText(text);
            // A refused submit sets the error text by the time its task ends, so awaiting the task
            // is enough here.
            awaitTask(setup->submit());
            QCOMPARE(setup->amountField()->errorText(), QStringLiteral("Enter a valid agreed deposit amount"));
        }
        setup->amountField()->setText(QStringLiteral("0.125"));
        setup->submit();
        QTRY_VERIFY_WITH_TIMEOUT(screen->deposit().has_value(), kTimeout);
        // 0.125 rupees are 12.5 paise, and the half is rounded up.
        QCOMPARE(screen->deposit()->agreedAmountMinorUnits, 13);
        // No movements yet: the balance is 0 and the deposit can be settled at once.
        QVERIFY(shownChild<AppButton>(screen, QStringLiteral("settleDepositButton"))->hasAction());

        // The agreed amount is only 13 paise, yet 10,000 rupees are accepted: it does not cap what
        // can be received.
        record(screen, QStringLiteral("recordReceivedButton"), QStringLiteral("10000"), QString());
        // A deduction needs a reason; the dialog sends nothing without one.
        auto* deduction = openDialog<SecurityDepositTransactionDialog>(screen, QStringLiteral("recordDeductionButton"));
        QVERIFY(deduction);
        deduction->amountField()->setText(QStringLiteral("2500"));
        awaitTask(deduction->submit());
        QCOMPARE(deduction->reasonField()->errorText(), QStringLiteral("Enter a reason for this deduction"));
        deduction->reasonField()->setText(QStringLiteral("Broken window"));
        deduction->submit();
        QTRY_COMPARE_WITH_TIMEOUT(screen->transactions().size(), 2, kTimeout);
        // 1000000 received less 250000 deducted.
        QCOMPARE(screen->balanceMinorUnits(), 750000);
        // The button stays on the page but loses its action while the balance is not 0.
        QVERIFY(!shownChild<AppButton>(screen, QStringLiteral("settleDepositButton"))->hasAction());
        QCOMPARE(shownChild<QLabel>(screen, QStringLiteral("settleNote"))->text(),
                 QStringLiteral("The balance must be exactly ₹0 before this deposit can be settled."));

        // A refund beyond the balance is refused by the back end inside the dialog.
        auto* tooMuch = openDialog<SecurityDepositTransactionDialog>(screen, QStringLiteral("recordRefundButton"));
        QVERIFY(tooMuch);
        // One paisa above the balance of 750000, the smallest amount that must be refused.
        tooMuch->amountField()->setText(QStringLiteral("7500.01"));
        tooMuch->submit();
        QTRY_COMPARE_WITH_TIMEOUT(tooMuch->generalError(),
                                  QStringLiteral("That amount is more than the current refundable balance."), kTimeout);
        tooMuch->dismiss();
        // The refund button is used again below. Delivering the queued events lets the first
        // refund action finish before a new dialog is asked for.
        QCoreApplication::sendPostedEvents(); // the refund action takes the answer in and ends

        record(screen, QStringLiteral("recordRefundButton"), QStringLiteral("7500"), QString());
        QCOMPARE(screen->balanceMinorUnits(), 0);
        // A refund needs no reason, and an empty field is stored as no reason rather than as an
        // empty text.
        QCOMPARE(screen->transactions().last().reason, std::nullopt);
        QStringList amounts;
        for (auto* row : screen->findChildren<SecurityDepositTransactionRow*>()) {
            // Hidden rows are skipped. isVisibleTo asks about the row relative to the page, so it
            // does not depend on the window being on screen.
            if (row->isVisibleTo(screen))
                amounts.append(row->findChild<QLabel*>(QStringLiteral("transactionAmount"))->text());
        }
        // Money taken out carries the minus sign U+2212 and not a hyphen, which a plain "-" in the
        // expected text would miss.
        QCOMPARE(amounts, (QStringList{QStringLiteral("+₹10,000.00"), QStringLiteral("\u2212₹2,500.00"),
                                       QStringLiteral("\u2212₹7,500.00")}));

        shownChild<AppButton>(screen, QStringLiteral("settleDepositButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen->deposit()->state, SecurityDepositState::settled, kTimeout);
        // The badge may appear later than the new state, and the next line dereferences it, so the
        // wait has to come first.
        QTRY_VERIFY_WITH_TIMEOUT(shownChild<AppStatusBadge>(screen, QStringLiteral("depositBadge")) != nullptr,
                                 kTimeout);
        QCOMPARE(shownChild<AppStatusBadge>(screen, QStringLiteral("depositBadge"))->text(), QStringLiteral("SETTLED"));
        // A settled deposit takes no more movements, so the buttons are no longer shown, unlike
        // the settle button above that only lost its action.
        QCOMPARE(shownChild<AppButton>(screen, QStringLiteral("recordReceivedButton")), nullptr);
        QCOMPARE(shownChild<AppButton>(screen, QStringLiteral("settleDepositButton")), nullptr);

        // Another tenancy's deposit: none set up; choosing the same again does nothing.
        const QString ended = screen->tenancies().at(1).id;
        screen->chooseTenancy(ended);
        // The flag is set within the call itself, so it can be checked without waiting.
        QVERIFY(screen->isSwitching());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isSwitching(), kTimeout);
        QVERIFY(!screen->deposit().has_value());
        QCOMPARE(shownChild<QLabel>(screen, QStringLiteral("depositTenancyLabel"))->text(),
                 QStringLiteral("Ended ") + formatShortDate(today.addDays(-101)));
        // The id is already the chosen one, so no new load may start.
        screen->chooseTenancy(ended);
        QVERIFY(!screen->isSwitching());
        screen->dismiss();
    }

    // Received ₹10,000.40, refunded ₹10,000: the 40 paise left show on the card, in the history and in
    // the refund dialog, the page says what clears them, and once they are refunded the deposit is
    // settled at exactly ₹0.
    void aDepositLeftWithPaiseShowsThemAndSettlesOnceTheyAreRefunded()
    {
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, Clock::today().addDays(-40), 1000000);
        UnitSecurityDepositScreen* screen = open(unitOf(tenancy));
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), UnitSecurityDepositScreen::LoadStatus::loaded, kTimeout);
        auto* setup = openDialog<SecurityDepositSetupDialog>(screen, QStringLiteral("setUpButton"));
        QVERIFY(setup);
        setup->amountField()->setText(QStringLiteral("10000.40"));
        setup->submit();
        QTRY_VERIFY_WITH_TIMEOUT(screen->deposit().has_value(), kTimeout);
        record(screen, QStringLiteral("recordReceivedButton"), QStringLiteral("10000.40"), QString());
        record(screen, QStringLiteral("recordRefundButton"), QStringLiteral("10000"), QString());
        // 1000040 received less 1000000 refunded.
        QCOMPARE(screen->balanceMinorUnits(), 40);

        // Collects the texts of the visible labels with one object name. Several labels share a
        // name, and hidden ones are left out, so an empty list means that nothing of the kind is
        // shown.
        const auto shownTexts = [screen](const QString& name) {
            QStringList texts;
            for (auto* label : screen->findChildren<QLabel*>(name)) {
                if (label->isVisibleTo(screen))
                    texts.append(label->text());
            }
            return texts;
        };
        // Agreed amount, then the balance.
        QCOMPARE(shownTexts(QStringLiteral("figureAmount")), (QStringList{"₹10,000.40", "₹0.40"}));
        QCOMPARE(shownTexts(QStringLiteral("transactionAmount")), (QStringList{"+₹10,000.40", "\u2212₹10,000.00"}));
        QVERIFY(!shownChild<AppButton>(screen, QStringLiteral("settleDepositButton"))->hasAction());
        QCOMPARE(shownTexts(QStringLiteral("settleNote")),
                 QStringList{"The balance must be exactly ₹0 before this deposit can be settled."});
        QCOMPARE(shownTexts(QStringLiteral("settleClearingNote")),
                 QStringList{"Record a refund or a deduction of ₹0.40 to bring it to ₹0."});

        auto* refund = openDialog<SecurityDepositTransactionDialog>(screen, QStringLiteral("recordRefundButton"));
        QVERIFY(refund);
        // The dialog must show the same 40 paise as the page, or the user could not know what is
        // left to refund.
        QCOMPARE(refund->findChild<QLabel*>(QStringLiteral("balanceLine"))->text(),
                 QStringLiteral("Current refundable balance: ₹0.40"));
        refund->dismiss();
        // Lets the dismissed refund finish before record() opens the same kind of dialog again.
        QCoreApplication::sendPostedEvents();
        record(screen, QStringLiteral("recordRefundButton"), QStringLiteral("0.40"), QString());
        QCOMPARE(screen->balanceMinorUnits(), 0);
        // Only the balance drops to zero. The agreed amount is a fixed figure that movements do
        // not touch.
        QCOMPARE(shownTexts(QStringLiteral("figureAmount")), (QStringList{"₹10,000.40", "₹0.00"}));
        // Both notes explain why settling is blocked, so they disappear once it is possible.
        QVERIFY(shownTexts(QStringLiteral("settleNote")).isEmpty());
        QVERIFY(shownTexts(QStringLiteral("settleClearingNote")).isEmpty());
        shownChild<AppButton>(screen, QStringLiteral("settleDepositButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen->deposit()->state, SecurityDepositState::settled, kTimeout);
        screen->dismiss();
    }

    // The extra sentence is wanted only when the balance has a part below one rupee, or is
    // negative by such a part. 750000 is ₹7,500 exactly and gives no text, while 750001 gives
    // ₹7,500.01.
    void balanceClearingTexts_data()
    {
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole rupees say nothing more") << qint64(750000) << QString();
        QTest::newRow("paise alone") << qint64(40)
                                     << QStringLiteral("Record a refund or a deduction of ₹0.40 to bring it to ₹0.");
        QTest::newRow("rupees and paise")
            << qint64(750001) << QStringLiteral("Record a refund or a deduction of ₹7,500.01 to bring it to ₹0.");
        // A negative balance is cleared in the other direction, by money received, and the amount
        // is written without a sign.
        QTest::newRow("more taken out than received")
            << qint64(-40) << QStringLiteral("Record ₹0.40 received to bring it to ₹0.");
    }
    void balanceClearingTexts()
    {
        QFETCH(qint64, balance);
        QFETCH(QString, expected);
        // The function is static and takes the balance alone, so these cases need neither a page
        // nor a seeded deposit.
        QCOMPARE(UnitSecurityDepositScreen::balanceClearingText(balance), expected);
    }
};

QTEST_MAIN(LiveTestUnitSecurityDepositScreen)
#include "live_test_unit_security_deposit_screen.moc"
