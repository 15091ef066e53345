// One landlord's months, walked through the program's own window against the local back end, page
// by page as a landlord uses it: sign up, a property with two units, two back-dated tenancies (one
// with a deposit, one with a late-fee rule), the generated rent, payments and a receipt, metered
// electricity, a waived late fee, the payments report, a backup, a move-out with the deposit and the
// refund of the credit it leaves. Every figure is checked to the paisa where a person sees it: on the
// pages and in the saved files. The figures are worked out from the dates, so the walk holds on any
// day of the month.

#include "app/landlord_month_walk.h"

#include "core/widgets/app_button.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/spinner.h"
#include "features/auth/presentation/auth_form_page.h"
#include "features/auth/presentation/create_account_screen.h"
#include "features/auth/presentation/create_workspace_screen.h"
#include "features/auth/presentation/signed_out_flow.h"
#include "features/backup/presentation/backup_data_screen.h"
#include "features/properties/presentation/properties_screen.h"
#include "features/properties/presentation/property_card.h"
#include "features/properties/presentation/property_form_dialog.h"
#include "features/rent/presentation/add_other_charge_dialog.h"
#include "features/rent/presentation/closed_tenancies_with_balance_screen.h"
#include "features/rent/presentation/late_fee_rule_dialog.h"
#include "features/rent/presentation/late_fee_waive_dialog.h"
#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/rent/presentation/payment_details_screen.h"
#include "features/rent/presentation/tenant_credit_card.h"
#include "features/rent/presentation/tenant_credit_detail_screen.h"
#include "features/rent/presentation/tenant_credit_refund_dialog.h"
#include "features/rent/presentation/tenant_credits_screen.h"
#include "features/rent/presentation/widgets/late_fee_charge_row.h"
#include "features/security_deposits/presentation/security_deposit_setup_dialog.h"
#include "features/security_deposits/presentation/security_deposit_transaction_dialog.h"
#include "features/security_deposits/presentation/unit_security_deposit_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/units/presentation/unit_form_dialog.h"
#include "features/utilities/presentation/meter_reading_queue_screen.h"
#include "features/utilities/presentation/quick_meter_reading_screen.h"
#include "features/utilities/presentation/unit_utilities_screen.h"
#include "features/utilities/presentation/utility_charge_form_dialog.h"
#include "features/utilities/presentation/utility_config_form_dialog.h"
#include "platform/clock/clock.h"
#include "platform/ui/confirm_dialog.h"

#include "support/backup_fixtures.h"
#include "support/ledger_seed.h"
#include "support/local_zone.h"
#include "support/pdf_inspection.h"
#include "support/settlement_totals.h"
#include "support/xlsx_inspection.h"

#include <QPushButton>

using namespace LandlordMonth;

// Drives the live window through Qt Test slots that run in declaration order, each starting from
// the page and the data the previous one left. Beside the program, the inherited members keep a
// second set of books in paise: m_firstRent, m_secondRent, m_secondFees, m_bills and
// m_reportLines. Steps that change money update these books, and the pages and exported files are
// then compared with them. A slot therefore cannot be moved, dropped or run alone, and once one
// fails the later ones skip.
class LiveTestLandlordMonth : public QObject, private Walk {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first step. The zone is set before a date is read, and the file dialogs
    // are replaced before the window exists, so nothing in the walk can open a real one.
    void initTestCase()
    {
        // The landlord's day, by which the back end judges what has fallen due, is India's.
        useIndiaAsLocalZone();
        Spinner::setAnimationsEnabled(false);
        QVERIFY(m_folder.isValid());
        FileDialogs::setCurrent(m_dialogs);
        m_today = LedgerSeed::businessToday();
        // The day is read once and the later figures are derived from it, so the program's clock
        // and the seed's business day must agree before anything is calculated. Steps compare with
        // this stored day even if the walk runs on, so it has to finish on the day it began.
        QCOMPARE(Clock::today(), m_today);
        // Rents are in paise: 1735000 is ₹17,350 and 1234500 is ₹12,345. The third value is the
        // optional due day. The first tenancy leaves it out and the second sets it to 1, so the
        // walk covers both ways of dating the charges.
        m_first = Terms{m_today.addMonths(-3), 1735000, std::nullopt};
        m_second = Terms{m_today.addMonths(-2), 1234500, 1};
        m_clock.start();

        AuthGateServices services = AuthGateServices::standard();
        // Only the start-up is swapped for the local back end; the gate keeps its standard
        // services otherwise, so sign-up and loading run through the program's own code.
        services.initialize = [] { return startAgainstTheLocalBackEnd(); };
        m_window = std::make_unique<UlmoraApp>();
        m_gate = new AuthGate(services);
        m_window->setHome(m_gate);
        m_window->resize(1280, 900);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Runs before each step. A step needs the tenancies, payments and open page of the ones before
    // it, so after a failure the rest would only report errors that follow from the first.
    void init()
    {
        if (m_failed)
            QSKIP("An earlier step of the walk failed.");
    }
    void cleanup()
    {
        // The flag is only ever set, never cleared, so one failure holds for the rest of the walk.
        // It is read here because currentTestFailed() speaks of the step that has just run.
        m_failed = m_failed || QTest::currentTestFailed();
        qInfo("%s ended %.1f s into the walk", QTest::currentTestFunction(), double(m_clock.elapsed()) / 1000.0);
    }
    // Takes things down in order: open pages first, then the events still posted, then the window.
    // The replaced file dialogs are withdrawn last, when no page is left that could ask for them.
    void cleanupTestCase()
    {
        // The window is missing if initTestCase stopped before creating it, and then there is no
        // navigator to unwind.
        if (m_window)
            navigator()->popUntilFirst();
        QCoreApplication::sendPostedEvents();
        m_window.reset();
        FileDialogs::setCurrent(nullptr);
    }

    // 1. A new landlord signs up through the sign-up page and names the workspace.
    void signUpAndCreateTheWorkspace()
    {
        // The gate moves through signedOut, needsWorkspace and ready as the back end answers. Each
        // phase is awaited before the page behind it is fetched, since currentPage() changes with
        // the phase.
        QTRY_COMPARE_WITH_TIMEOUT(m_gate->phase(), AuthGate::Phase::signedOut, kTimeout);
        auto* flow = qobject_cast<SignedOutFlow*>(m_gate->currentPage());
        QVERIFY(flow);
        flow->currentPage()->findChild<QAbstractButton*>(QStringLiteral("createAccountLink"))->click();
        // The click replaces the page inside the flow, so currentPage() is asked again here and
        // below instead of keeping the pointer to the sign-in page.
        QTRY_VERIFY(qobject_cast<CreateAccountScreen*>(flow->currentPage()));
        AuthFormPage* signUp = flow->currentPage();
        // A fresh address for each run lets the walk be repeated against a back end that still
        // holds the accounts of earlier runs.
        type(signUp->findChild<AppTextField*>(QStringLiteral("emailField")),
             LiveClient::uniqueEmail(QStringLiteral("landlord-month")));
        type(signUp->findChild<AppTextField*>(QStringLiteral("passwordField")), QStringLiteral("kamal-estates-7"));
        signUp->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_gate->phase(), AuthGate::Phase::needsWorkspace, kTimeout);

        auto* create = qobject_cast<CreateWorkspaceScreen*>(m_gate->currentPage());
        QVERIFY(create);
        type(create->nameField(), kWorkspace);
        create->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_gate->phase(), AuthGate::Phase::ready, kTimeout);
        QVERIFY(shell());
        QCOMPARE(shell()->selected(), AppDestinationId::dashboard);
        // The role is polled for because it may arrive after the gate has already reported ready.
        QTRY_COMPARE_WITH_TIMEOUT(shell()->sidebar()->memberRole()->text(), QStringLiteral("Owner"), kTimeout);
        auto* dashboard = qobject_cast<DashboardScreen*>(shell()->currentPage());
        QVERIFY(dashboard);
        QTRY_COMPARE_WITH_TIMEOUT(dashboard->status(), DashboardScreen::LoadStatus::loaded, kTimeout);
        // The baseline of an empty workspace. Nothing has been charged yet, so the collected share
        // has to read 0% although it is a share of ₹0.
        QCOMPARE(dashboardFigures(dashboard->dashboard()),
                 (QStringList{QStringLiteral("RENT COLLECTED | ₹0 | of ₹0, 0% collected"),
                              QStringLiteral("PENDING RENT | ₹0 | 0 tenants"),
                              QStringLiteral("OVERDUE RENT | ₹0 | 0 tenants"),
                              QStringLiteral("OCCUPIED UNITS | 0 | of 0 units")}));
    }

    // 2. The property, then its two units from the property's "View Units".
    void addThePropertyAndItsUnits()
    {
        auto* properties = openDestination<PropertiesScreen>(AppDestinationId::properties);
        QVERIFY(properties);
        QTRY_COMPARE_WITH_TIMEOUT(properties->status(), PropertiesScreen::LoadStatus::loaded, kTimeout);
        properties->addButton()->click();
        auto* form = awaitTop<PropertyFormDialog>(navigator());
        QVERIFY(form);
        type(form->nameField(), kProperty);
        type(form->locationField(), QStringLiteral("Pune"));
        form->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(properties->properties().size(), 1, kTimeout);
        // The grid is tested before it is searched, because it can still be null at the moment the
        // list already holds the new property.
        QTRY_VERIFY_WITH_TIMEOUT(properties->grid() && properties->grid()->findChild<PropertyCard*>(), kTimeout);
        PropertyCard* card = properties->grid()->findChild<PropertyCard*>();
        QCOMPARE(shownText(card, QStringLiteral("propertyName")), kProperty);
        // The walk never picks a property type, so "Residential" is what the form offers when it
        // is left alone.
        QCOMPARE(shownText(card, QStringLiteral("propertyDetail")), QStringLiteral("Pune • Residential"));

        // Copied out before the click below, which removes the page that owns the list.
        const QString propertyId = properties->properties().first().id;
        card->viewUnitsButton()->click(); // the properties page goes
        // The assignment sits inside the polled condition, so each try asks the shell again for
        // its current page. A pointer fetched once before the wait would stay on the old page.
        UnitsScreen* units = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((units = qobject_cast<UnitsScreen*>(shell()->currentPage())) != nullptr, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(units->status(), UnitsScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(units->emptyUnitsText()->text(), kProperty + QStringLiteral(" has no units yet."));
        // Both units go through the same form. The second pass also shows that adding works on a
        // page that is no longer empty.
        for (const auto& [label, rent] : {std::pair{kFirstUnit, m_first.rent}, std::pair{kSecondUnit, m_second.rent}}) {
            // The first pass changes the list behind the form, so the page has to be at rest
            // before the next unit is begun.
            QVERIFY(idle(units));
            units->addButton()->click();
            auto* unitForm = awaitTop<UnitFormDialog>(navigator());
            QVERIFY(unitForm);
            // The units page was opened from the property's card, so the form must already have
            // that property chosen. The walk relies on this and never picks one itself.
            QCOMPARE(unitForm->selectedPropertyId(), std::optional<QString>(propertyId));
            type(unitForm->labelField(), label);
            // The field takes rupees: 1735000 / 100 types 17350. The whole-number division loses
            // nothing only because both rents are whole rupees; a rent with paise would need
            // plainDecimal().
            type(unitForm->rentField(), QString::number(rent / 100));
            QVERIFY(press(unitForm, QStringLiteral("Add unit")));
            QTRY_VERIFY_WITH_TIMEOUT(unitRowOf(units, label) != nullptr, kTimeout);
            UnitRow* row = unitRowOf(units, label);
            QCOMPARE(row->rentText()->text(), rupees(rent) + QStringLiteral("/mo"));
            QCOMPARE(row->badge()->text(), QStringLiteral("VACANT"));
            QCOMPARE(row->detailText()->text(), QStringLiteral("No active tenancy"));
        }
        QCOMPARE(units->propertyChipText()->text(), QStringLiteral("Property: ") + kProperty);
        QCOMPARE(unitsStrip(units),
                 (QStringList{QStringLiteral("Total=2"), QStringLiteral("Occupied=0"), QStringLiteral("Vacant=2")}));
    }

    // 3. The first tenancy, back-dated three months, its tenant added on the spot; then its deposit
    //    on the unit's security-deposit page.
    void startTheFirstTenancyAndRecordItsDeposit()
    {
        auto* units = qobject_cast<UnitsScreen*>(shell()->currentPage());
        QVERIFY(units);
        startTenancy(units, kFirstUnit, kFirstTenant, QStringLiteral("98450 12345"), m_first);
        // A failed check inside a void helper returns from the helper alone. Without this test the
        // step would go on with a tenancy that was never started. The same guard follows other
        // such helpers below.
        if (QTest::currentTestFailed())
            return;

        runMenuEntry(unitRowOf(units, kFirstUnit), QStringLiteral("unitSecurityDeposit"));
        auto* deposit = awaitTop<UnitSecurityDepositScreen>(navigator());
        QVERIFY(deposit);
        QTRY_COMPARE_WITH_TIMEOUT(deposit->status(), UnitSecurityDepositScreen::LoadStatus::loaded, kTimeout);
        QVERIFY(shown<QLabel>(deposit, QStringLiteral("notSetUp")));
        shown<AppButton>(deposit, QStringLiteral("setUpButton"))->click();
        auto* setUp = awaitTop<SecurityDepositSetupDialog>(navigator());
        QVERIFY(setUp);
        type(setUp->amountField(), QString::number(m_deposit / 100));
        QVERIFY(press(setUp, QStringLiteral("Create")));
        // The wait covers the stored deposit and the button that appears with it, since the next
        // line uses the button at once.
        QTRY_VERIFY_WITH_TIMEOUT(deposit->deposit().has_value() &&
                                     shown<AppButton>(deposit, QStringLiteral("recordReceivedButton")),
                                 kTimeout);
        shown<AppButton>(deposit, QStringLiteral("recordReceivedButton"))->click();
        auto* received = awaitTop<SecurityDepositTransactionDialog>(navigator());
        QVERIFY(received);
        type(received->amountField(), QString::number(m_deposit / 100));
        // The deposit is dated to the start of the tenancy instead of today, which keeps its
        // history in line with the back-dated tenancy.
        QVERIFY(pickDate(navigator(), received->dateField(), m_first.start));
        QVERIFY(press(received, QStringLiteral("Record received")));
        QTRY_COMPARE_WITH_TIMEOUT(deposit->transactions().size(), 1, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(shownTexts(deposit, QStringLiteral("figureAmount")).size() == 2, kTimeout);
        QCOMPARE(shownTexts(deposit, QStringLiteral("figureLabel")),
                 (QStringList{QStringLiteral("Agreed amount"), QStringLiteral("Current refundable balance")}));
        // The sum received equals the sum agreed and nothing has been taken from it, so both
        // figures are the full deposit.
        QCOMPARE(shownTexts(deposit, QStringLiteral("figureAmount")),
                 (QStringList{rupeesAndPaise(m_deposit), rupeesAndPaise(m_deposit)}));
        QCOMPARE(shownText(deposit, QStringLiteral("transactionAmount")),
                 QStringLiteral("+") + rupeesAndPaise(m_deposit));
        QVERIFY(leave(deposit));
    }

    // 4. The second tenancy, back-dated two months with rent due on the 1st; its late-fee rule is
    //    set on its rent page, reached from the rent overview.
    void startTheSecondTenancyWithALateFeeRule()
    {
        auto* units = qobject_cast<UnitsScreen*>(shell()->currentPage());
        QVERIFY(units);
        // The phone number is left empty here, so a tenant can be added without one; the first
        // tenant was given one.
        startTenancy(units, kSecondUnit, kSecondTenant, QString(), m_second);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(unitsStrip(units),
                 (QStringList{QStringLiteral("Total=2"), QStringLiteral("Occupied=2"), QStringLiteral("Vacant=0")}));

        RentScreen* rent = openRentOverview();
        QVERIFY(rent);
        // The overview must come up without a banner before the rule exists, and step 5 asks for
        // the same again once late fees have been generated.
        QCOMPARE(rent->bannerTexts(), QStringList());
        TenancyRentScreen* page = openTenancy(rent, kSecondTenant);
        QVERIFY(page);
        QCOMPARE(page->lateFeeRuleButton()->text(), QStringLiteral("Set up late fee rule"));
        page->lateFeeRuleButton()->click();
        auto* rule = awaitTop<LateFeeRuleDialog>(navigator());
        QVERIFY(rule);
        QCOMPARE(shownText(rule, QStringLiteral("lateFeeNotice")), QString::fromUtf8(LateFeeRuleDialog::kNotice));
        const int percentage = rule->feeTypeBox()->findText(QStringLiteral("Percentage of overdue rent"));
        QVERIFY(percentage >= 0);
        rule->feeTypeBox()->setCurrentIndex(percentage);
        // QComboBox emits activated() only when a user picks an entry, not on setCurrentIndex().
        // The signal is sent by hand so that whatever the dialog connects to a user's choice also
        // runs.
        emit rule->feeTypeBox()->activated(percentage);
        // A percentage is stored in hundredths, so 2.5 typed here has to come back as 250 in
        // feeValue below. On a full rent of ₹12,345 it makes a fee of ₹308.625 before rounding.
        type(rule->valueField(), QStringLiteral("2.5"));
        type(rule->graceField(), QString::number(m_lateFee.graceDays));
        QVERIFY(press(rule, QStringLiteral("Create rule")));
        QTRY_COMPARE_WITH_TIMEOUT(page->lateFeeRuleButton()->text(), QStringLiteral("Edit late fee rule"), kTimeout);
        QCOMPARE(page->lateFeeRule()->feeValue, m_lateFee.hundredthsOfPercent);
        QCOMPARE(page->lateFeeRule()->gracePeriodDays, m_lateFee.graceDays);
        // Back on the overview, which generates again: now with the late fees.
        QVERIFY(leave(page, rent));
    }

    // 5. The rent overview generated what has fallen due; the overview, each tenancy's page and the
    //    dashboard show it.
    void theGeneratedRentOnEveryPage()
    {
        // From here on these lists are the walk's own record of the rent. Later steps book
        // payments into them and never calculate them afresh, so what is paid or taken off stays
        // with its charge.
        m_firstRent = rentOwed(m_first, m_today);
        m_secondRent = rentOwed(m_second, m_today);
        for (const Owed& rent : m_secondRent) {
            // A fee is dated today, the day it is generated, and not the day its rent fell due.
            // Rent still within the grace days gets none, which is why the number of fees depends
            // on the date of the run.
            if (m_lateFee.applies(rent.date, m_today))
                m_secondFees.push_back({QStringLiteral("Late fee"), m_today, m_lateFee.feeOn(rent.amount), 0});
        }
        // A tenancy begun three months ago has charges for its start and for each of the three
        // months since. Started on 15 March and read on 15 June, that is 15 March, 15 April, 15
        // May and 15 June. Later steps index these four directly.
        QCOMPARE(m_firstRent.size(), std::size_t(4));
        // Step 8 waives the oldest fee and then checks what is still owed, so at least one other
        // fee has to remain.
        QVERIFY(m_secondFees.size() >= 2);

        auto* rent = qobject_cast<RentScreen*>(shell()->currentPage());
        QVERIFY(rent);
        QCOMPARE(rent->bannerTexts(), QStringList());
        // The flag tells whether the first tenancy is still running. It stays true up to the
        // move-out and is false in the checks after it.
        checkRentOverview(rent, true);
        if (QTest::currentTestFailed())
            return;

        TenancyRentScreen* first = openTenancy(rent, kFirstTenant);
        QVERIFY(first);
        QCOMPARE(first->appBar()->title(), kFirstTenant);
        QCOMPARE(first->placeLabel()->text(), kProperty + QStringLiteral(" • ") + kFirstUnit);
        QCOMPARE(first->agreedRentLabel()->text(), QStringLiteral("Agreed rent: %1/mo").arg(rupees(m_first.rent)));
        QCOMPARE(rentChargeRows(first), expectedRentRows(m_firstRent, m_today));
        // Only the second tenancy was given a late-fee rule, so this page must have no such
        // section although its older rent is overdue too.
        QVERIFY(!first->lateFeesSection());
        QVERIFY(leave(first, rent));

        TenancyRentScreen* second = openTenancy(rent, kSecondTenant);
        QVERIFY(second);
        QCOMPARE(second->agreedRentLabel()->text(), QStringLiteral("Agreed rent: %1/mo").arg(rupees(m_second.rent)));
        QCOMPARE(rentChargeRows(second), expectedRentRows(m_secondRent, m_today));
        QVERIFY(second->lateFeesSection());
        QCOMPARE(second->lateFeesOutstandingLabel()->text(), rupees(feesOwed()) + QStringLiteral(" outstanding"));
        QStringList shownFees;
        for (const LateFeeChargeRow* row : second->findChildren<LateFeeChargeRow*>())
            shownFees << row->dateText() + QStringLiteral(" | ") + row->amountText() + QStringLiteral(" | ") +
                             row->badge()->text();
        QStringList fees;
        for (const Owed& fee : m_secondFees)
            fees << shortDate(fee.date) + QStringLiteral(" | ") + rupees(fee.amount) + QStringLiteral(" | PENDING");
        // The fees share one date and can share an amount, so their order on the page is not part
        // of the check. Sorting both sides compares the same rows whatever their order.
        shownFees.sort();
        fees.sort();
        QCOMPARE(shownFees, fees);
        QVERIFY(leave(second, rent));

        // Loading again generated nothing twice.
        checkRentOverview(rent, true);
        checkDashboard(2, true, {});
    }

    // 6. A part of the oldest rent in cash; then the rest of it and part of the next by UPI, whose
    //    receipt is saved and read back.
    void aPartialPaymentAndOneThatSpansTwoCharges()
    {
        RentScreen* rent = openRentOverview();
        QVERIFY(rent);
        TenancyRentScreen* page = openTenancy(rent, kFirstTenant);
        QVERIFY(page);
        // Pointers into m_firstRent, not copies: recordPayment() books the payment on the charges
        // themselves, and that is how the expected rows below come to know about it. The list must
        // not be resized while they are in use.
        const QList<Owed*> open = pointersTo(m_firstRent);
        // ₹10,000 is less than the oldest rent of ₹17,350, so it goes to that charge alone and
        // leaves ₹7,350 open. An empty result from recordPayment() counts as a failed payment.
        QVERIFY(!recordPayment(page, QStringLiteral("10000"), 2, QStringLiteral("Cash"),
                               QStringLiteral("Cash at the door"), open, PaymentSuccessAction::done)
                     .isEmpty());
        // The success sheet has to be gone before the tenancy's page beneath it is read and used
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(!topOf<PaymentSuccessSheet>(navigator()), kTimeout);
        QCOMPARE(rentChargeRows(page), expectedRentRows(m_firstRent, m_today));
        QCOMPARE(m_firstRent[0].status(m_today), QStringLiteral("PARTIAL"));

        // Of ₹12,000.75, ₹7,350 completes the oldest rent and ₹4,650.75 goes to the next one. The
        // odd 75 paise would reveal a page or file that rounds to rupees.
        QVERIFY(!recordPayment(page, QStringLiteral("12000.75"), 0, QStringLiteral("UPI"),
                               QStringLiteral("UPI ref 4471"), open, PaymentSuccessAction::viewReceipt)
                     .isEmpty());
        auto* details = awaitTop<PaymentDetailsScreen>(navigator());
        QVERIFY(details);
        QTRY_COMPARE_WITH_TIMEOUT(details->loadStatus(), PaymentDetailsScreen::LoadStatus::loaded, kTimeout);
        const qint64 paid = 1200075;
        // Read after the payment was booked, so it is what the second rent still lacks: 17,350.00
        // less 4,650.75, or ₹12,699.25.
        const qint64 remaining = m_firstRent[1].outstanding();
        const QString receiptNumber = shownText(details, QStringLiteral("receiptNumberValue"));
        QVERIFY(!receiptNumber.isEmpty());
        QCOMPARE(shownText(details, QStringLiteral("totalReceived")), rupeesAndPaise(paid));
        // The payment as a whole is partial because one of its charges stays open: the oldest rent
        // is now paid and the next is partly paid.
        QCOMPARE(shownTexts(details, QStringLiteral("statusChip")),
                 (QStringList{QStringLiteral("PARTIAL"), QStringLiteral("PAID ✓"), QStringLiteral("PARTIAL")}));
        QCOMPARE(shownText(details, QStringLiteral("billingPeriodValue")), QStringLiteral("Multiple billing periods"));
        QCOMPARE(shownText(details, QStringLiteral("paidOnValue")), slashDate(m_today));
        QCOMPARE(shownText(details, QStringLiteral("methodValue")), QStringLiteral("UPI"));
        QCOMPARE(shownText(details, QStringLiteral("tenantName")), kFirstTenant);
        QCOMPARE(shownText(details, QStringLiteral("tenantPlace")), kProperty + QStringLiteral(" · ") + kFirstUnit);
        // The total is for the two charges in full, ₹34,700.00, while the paid figure is this
        // payment alone. The three do not subtract to each other: 34,700.00 less 12,000.75 is
        // 22,699.25, and the earlier ₹10,000 in cash brings it to the ₹12,699.25 that remains.
        QCOMPARE(shownTexts(details, QStringLiteral("summaryTotal")),
                 (QStringList{rupeesAndPaise(2 * m_first.rent), rupeesAndPaise(paid), rupeesAndPaise(remaining)}));
        QCOMPARE(shownText(details, QStringLiteral("remainingDueValue")), rupeesAndPaise(remaining));

        const QString saved = savePath(QStringLiteral("receipt.pdf"));
        // The replaced dialog answers with this path, so it has to be set before the click that
        // opens it. The name the program suggests is recorded in "proposed" and checked
        // separately.
        m_dialogs->answer = saved;
        details->downloadButton()->click();
        // The file is read only after the message that it was saved, since a read straight after
        // the click could find no file or half of one.
        QTRY_COMPARE_WITH_TIMEOUT(snackBars()->currentText(), QString::fromUtf8(PaymentDetailsScreen::kSavedMessage),
                                  kTimeout);
        QCOMPARE(m_dialogs->proposed.last(), receiptNumber + QStringLiteral(".pdf"));
        const PdfInspection::Document receipt = PdfInspection::read(fileBytes(saved));
        QCOMPARE(receipt.pages.size(), 1);
        QVERIFY(receipt.allFontsEmbedded);
        const QString text = readAsText(receipt.pages[0].text);
        // The parts must follow one another in the text, so the repeated "Rent" stands for two
        // successive lines: ₹7,350.00 on the oldest charge, then ₹4,650.75 on the next. The sum
        // typed was spent in full, which leaves ₹0.00 as credit.
        const QStringList missing = missingInOrder(text, {QStringLiteral("PAYMENT RECEIPT"),
                                                          QStringLiteral("Receipt No: ") + receiptNumber,
                                                          QStringLiteral("PARTIAL"),
                                                          QStringLiteral("Tenant"),
                                                          kFirstTenant,
                                                          kProperty,
                                                          kFirstUnit,
                                                          QStringLiteral("Paid On"),
                                                          slashDate(m_today),
                                                          QStringLiteral("UPI"),
                                                          QStringLiteral("BREAKDOWN"),
                                                          QStringLiteral("Rent"),
                                                          rupeesAndPaise(m_first.rent - 1000000),
                                                          QStringLiteral("Rent"),
                                                          rupeesAndPaise(paid - (m_first.rent - 1000000)),
                                                          QStringLiteral("TOTAL RECEIVED"),
                                                          rupeesAndPaise(paid),
                                                          QStringLiteral("UNALLOCATED / TENANT CREDIT"),
                                                          QStringLiteral("₹0.00"),
                                                          QStringLiteral("REMAINING DUE"),
                                                          rupeesAndPaise(remaining)});
        QVERIFY2(missing.isEmpty(),
                 qPrintable(missing.join(QStringLiteral(" / ")) + QStringLiteral(" missing in: ") + text));

        QVERIFY(leave(details));
        QCOMPARE(rentChargeRows(page), expectedRentRows(m_firstRent, m_today));
        QVERIFY(leave(page, rent));
        checkRentOverview(rent, true);
    }

    // 7. Metered electricity for the first unit; last month's reading and this month's through the
    //    meter-reading queue; last month's bill paid with the rest of the rent.
    void meteredElectricityReadThroughTheQueueAndPaid()
    {
        auto* units = openDestination<UnitsScreen>(AppDestinationId::units);
        QVERIFY(units);
        QTRY_COMPARE_WITH_TIMEOUT(units->status(), UnitsScreen::LoadStatus::loaded, kTimeout);
        runMenuEntry(unitRowOf(units, kFirstUnit), QStringLiteral("unitUtilities"));
        auto* utilities = awaitTop<UnitUtilitiesScreen>(navigator());
        QVERIFY(utilities);
        QTRY_COMPARE_WITH_TIMEOUT(utilities->loadStatus(), UnitUtilitiesScreen::LoadStatus::loaded, kTimeout);
        QWidget* electricity = shown<QWidget>(utilities, QStringLiteral("electricitySection"));
        QVERIFY(electricity);
        QVERIFY(press(electricity, QStringLiteral("Set up Electricity")));
        auto* setUp = awaitTop<UtilityConfigFormDialog>(navigator());
        QVERIFY(setUp);
        type(setUp->meterNumberField(), QStringLiteral("MTR-4471"));
        type(setUp->rateField(), QStringLiteral("8.75"));
        type(setUp->fixedChargeField(), QStringLiteral("150"));
        setUp->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(utilities->configFor(UtilityType::electricity).has_value(), kTimeout);
        // The walk never chooses a billing mode, so this pins metered as what the form sets up
        // when only a meter number, a rate and a fixed charge are entered.
        QCOMPARE(utilities->configFor(UtilityType::electricity)->billingMode, UtilityBillingMode::metered);
        QVERIFY(leave(utilities));

        auto* dashboard = openDestination<DashboardScreen>(AppDestinationId::dashboard);
        QVERIFY(dashboard);
        QTRY_COMPARE_WITH_TIMEOUT(dashboard->status(), DashboardScreen::LoadStatus::loaded, kTimeout);
        dashboard->dashboard()->findChild<AppButton*>(QStringLiteral("meterReadingsButton"))->click();
        auto* queue = awaitTop<MeterReadingQueueScreen>(navigator());
        QVERIFY(queue);
        QTRY_COMPARE_WITH_TIMEOUT(queue->loadStatus(), MeterReadingQueueScreen::LoadStatus::loaded, kTimeout);
        // The queue counts metered units only: the workspace has two units, but electricity was
        // set up for one.
        QCOMPARE(queue->progressText(), QStringLiteral("0 / 1 complete"));
        QCOMPARE(shownText(queue, QStringLiteral("unitLabel")), kFirstUnit);
        QCOMPARE(shown<AppStatusBadge>(queue, QStringLiteral("statusBadge"))->text(),
                 QStringLiteral("ADVANCED REQUIRED"));

        // No bill yet: last month's reading goes through the full form.
        const QDate lastMonth = firstOfMonth(m_today).addMonths(-1);
        // Readings are in thousandths of a unit and money is in paise. Last month: 1234.5 less
        // 1000 is 234.5 units, at ₹8.75 makes ₹2,051.875, and with ₹150 fixed ₹2,201.875 before
        // rounding to the paisa. This month: 186.75 units make ₹1,634.0625, or ₹1,784.0625 with
        // the fixed charge. Each bill is dated the last day of its month.
        m_bills = {
            {QStringLiteral("Electricity"), lastOfMonth(lastMonth), meteredBill(1000000, 1234500, 875, 15000), 0},
            {QStringLiteral("Electricity"), lastOfMonth(m_today), meteredBill(1234500, 1421250, 875, 15000), 0}};
        QVERIFY(press(queue, QStringLiteral("Advanced")));
        auto* bill = awaitTop<UtilityChargeFormDialog>(navigator());
        QVERIFY(bill);
        // The form opens on the current month, so both ends of the period have to be moved back.
        // Left as they are, this bill would take the month that the quick reading is meant for.
        QCOMPARE(bill->periodStart(), firstOfMonth(m_today));
        QVERIFY(pickDate(navigator(), bill->periodStartField(), lastMonth));
        QVERIFY(pickDate(navigator(), bill->periodEndField(), lastOfMonth(lastMonth)));
        // The rate comes from the unit's electricity set-up, so it is checked here and not typed
        // again.
        QCOMPARE(bill->rateField()->text(), QStringLiteral("8.75"));
        type(bill->previousReadingField(), QStringLiteral("1000"));
        type(bill->currentReadingField(), QStringLiteral("1234.5"));
        QCOMPARE(bill->consumptionText(), QStringLiteral("Consumption: 234.5 units"));
        QCOMPARE(bill->totalText(), QStringLiteral("Total: ") + rupees(m_bills[0].amount));
        bill->submitButton()->click();
        // Being back on the queue is not enough, because the row may still show its old content.
        // The new previous reading proves that the queue has loaded the saved bill, which the
        // quick reading builds on.
        QTRY_VERIFY_WITH_TIMEOUT(topOf<MeterReadingQueueScreen>(navigator()) == queue &&
                                     shownText(queue, QStringLiteral("rowSubtitle")) ==
                                         QStringLiteral("Previous: 1234.5"),
                                 kTimeout);

        // This month's by quick reading.
        QVERIFY(press(queue, QStringLiteral("Enter Reading")));
        auto* quick = awaitTop<QuickMeterReadingScreen>(navigator());
        QVERIFY(quick);
        // The quick form asks for one number and takes the rest over: last month's closing reading
        // becomes this month's opening one, and the period is the current calendar month.
        QCOMPARE(quick->previousReadingText(), QStringLiteral("1234.5"));
        QCOMPARE(quick->periodStart(), firstOfMonth(m_today));
        QCOMPARE(quick->periodEnd(), lastOfMonth(m_today));
        type(quick->readingField(), QStringLiteral("1421.25"));
        QCOMPARE(quick->consumptionText(), QStringLiteral("186.75 units"));
        QCOMPARE(quick->amountText(), rupeesAndPaise(m_bills[1].amount));
        quick->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(topOf<MeterReadingQueueScreen>(navigator()) == queue &&
                                     queue->progressText() == QStringLiteral("1 / 1 complete"),
                                 kTimeout);
        QCOMPARE(shown<AppStatusBadge>(queue, QStringLiteral("statusBadge"))->text(), QStringLiteral("COMPLETE"));
        QVERIFY(leave(queue));

        // The rest of the rent up to this month's, and last month's bill, by bank transfer.
        RentScreen* rent = openRentOverview();
        QVERIFY(rent);
        TenancyRentScreen* page = openTenancy(rent, kFirstTenant);
        QVERIFY(page);
        // The sum is exact to the paisa: ₹12,699.25 left of the second rent, two full rents of
        // ₹17,350, and last month's bill. The bill is added between the rents because its date
        // falls between them, and the payment is spread in that order.
        const qint64 amount = m_firstRent[1].outstanding() + m_firstRent[2].outstanding() + m_bills[0].amount +
                              m_firstRent[3].outstanding();
        // The bills join the rent in one list so that the payment can be booked across both kinds
        // of charge. This month's bill is offered as well, although the sum leaves nothing for it.
        QList<Owed*> open = pointersTo(m_firstRent) + pointersTo(m_bills);
        QVERIFY(!recordPayment(page, plainDecimal(amount), 1, QStringLiteral("Bank transfer"),
                               QStringLiteral("NEFT 20931"), open, PaymentSuccessAction::viewReceipt)
                     .isEmpty());
        // This month's bill must stay wholly unpaid, because step 11 needs it as a charge for the
        // deposit to cover.
        QCOMPARE(m_bills[1].paid, 0);
        auto* details = awaitTop<PaymentDetailsScreen>(navigator());
        QVERIFY(details);
        QTRY_COMPARE_WITH_TIMEOUT(details->loadStatus(), PaymentDetailsScreen::LoadStatus::loaded, kTimeout);
        // The payment was recorded under the option "Bank transfer", while this page writes the
        // method with a capital T. The two spellings are separate texts.
        QCOMPARE(shownText(details, QStringLiteral("methodValue")), QStringLiteral("Bank Transfer"));
        QCOMPARE(shownText(details, QStringLiteral("remainingDueValue")), QStringLiteral("₹0.00"));
        // The payment covers four charges and each has a card, so the bill's card is found by its
        // consumption, which no rent card has.
        QWidget* billCard = nullptr;
        for (QWidget* card : details->findChildren<QWidget*>(QStringLiteral("chargeCard"))) {
            if (shownTexts(card, QStringLiteral("detailValue")).contains(QStringLiteral("234.5 units")))
                billCard = card;
        }
        QVERIFY(billCard);
        const QStringList billValues = shownTexts(billCard, QStringLiteral("detailValue"));
        for (const QString& value : {QStringLiteral("1000"), QStringLiteral("1234.5"), QStringLiteral("₹8.75 / unit"),
                                     QStringLiteral("₹150.00"), rupeesAndPaise(m_bills[0].amount)})
            QVERIFY2(billValues.contains(value),
                     qPrintable(value + QStringLiteral(" not in ") + billValues.join(QStringLiteral(", "))));
        QVERIFY(leave(details));
        QCOMPARE(rentChargeRows(page), expectedRentRows(m_firstRent, m_today));
        QVERIFY(leave(page, rent));
        checkRentOverview(rent, true);
    }

    // 8. The late fees accrued on the second tenancy's overdue rent; the oldest is waived.
    void aLateFeeAccruesAndIsWaived()
    {
        auto* rent = qobject_cast<RentScreen*>(shell()->currentPage());
        QVERIFY(rent);
        TenancyRentScreen* page = openTenancy(rent, kSecondTenant);
        QVERIFY(page);
        // The first rent charge is taken as the oldest, matching m_secondFees[0], which was built
        // from the first rent owed. The fee is then found through the rent it came from, since its
        // amount may equal that of another fee.
        const QString oldestRent = page->rentCharges().first().id;
        qsizetype index = -1;
        for (qsizetype i = 0; i < page->lateFeeCharges().size(); ++i) {
            if (page->lateFeeCharges().at(i).sourceRentChargeId == oldestRent)
                index = i;
        }
        QVERIFY(index >= 0);
        // The fee's position among the page's charges also picks its row, so the rows must stand
        // in the same order as lateFeeCharges(). Equal counts are checked before the index is
        // used.
        QList<LateFeeChargeRow*> rows = page->findChildren<LateFeeChargeRow*>();
        QCOMPARE(rows.size(), qsizetype(m_secondFees.size()));
        QCOMPARE(rows[index]->amountText(), rupees(m_secondFees[0].amount));
        QVERIFY(rows[index]->waiveButton());
        // Taken before the waiver. The page is already "loaded" from earlier, so its status alone
        // would let the wait below end before the reload; a higher count proves that a new load
        // has taken place.
        const int loads = page->loadCount();
        rows[index]->waiveButton()->click();
        auto* waive = awaitTop<LateFeeWaiveDialog>(navigator());
        QVERIFY(waive);
        type(waive->reasonField(), QStringLiteral("First month, goodwill"));
        waive->waiveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            page->loadCount() > loads && page->loadStatus() == TenancyRentScreen::LoadStatus::loaded, kTimeout);
        // The fee stays in the list and is only marked, because the page goes on showing its row.
        // feesOwed() and the expected rows read this mark.
        m_secondFees[0].waived = true;

        // This list hides the shown<T>() lookup for the rest of the method, so a search by object
        // name would have to come before it.
        QStringList shown;
        for (const LateFeeChargeRow* row : page->findChildren<LateFeeChargeRow*>())
            shown << row->amountText() + QStringLiteral(" | ") + row->badge()->text() +
                         (row->waiveButton() ? QStringLiteral(" | Waive") : QString());
        QStringList expected;
        // A waived fee loses its amount and its waive button but keeps its row, with the badge
        // reading PAID. The others keep all three.
        for (const Owed& fee : m_secondFees)
            expected << (fee.waived ? QStringLiteral("Waived — no longer owed | PAID")
                                    : rupees(fee.amount) + QStringLiteral(" | PENDING | Waive"));
        shown.sort();
        expected.sort();
        QCOMPARE(shown, expected);
        QCOMPARE(page->lateFeesOutstandingLabel()->text(), rupees(feesOwed()) + QStringLiteral(" outstanding"));
        // The charges offered for payment are checked apart from the rows: the waived fee is still
        // displayed, but must no longer be something a payment can be put towards.
        qsizetype feesOffered = 0;
        for (const OutstandingChargeItem& item : page->outstandingItems())
            feesOffered += item.kind == OutstandingChargeKind::lateFee;
        QCOMPARE(feesOffered, qsizetype(m_secondFees.size() - 1));
        QVERIFY(leave(page, rent));
        checkRentOverview(rent, true);
    }

    // 9. The payments report as CSV, XLSX and PDF, each saved and read back.
    void thePaymentsReportInEveryFormat()
    {
        const QString date = m_today.toString(Qt::ISODate);
        const QByteArray csv = exportReport(ReportArea::paymentsAndAllocations, ExportFormat::csv,
                                            savePath(QStringLiteral("payments.csv")));
        QCOMPARE(m_dialogs->proposed.last(), QStringLiteral("Payments_Allocations_%1.csv").arg(date));
        // The expected lines come from the payments the walk itself recorded, one line for each
        // charge a payment touched, so a payment spread over several charges takes several lines.
        QCOMPARE(joined(csvRecords(csv)), expectedPaymentsCsv());

        const QByteArray xlsx = exportReport(ReportArea::paymentsAndAllocations, ExportFormat::excel,
                                             savePath(QStringLiteral("payments.xlsx")));
        QCOMPARE(m_dialogs->proposed.last(), QStringLiteral("Payments_Allocations_%1.xlsx").arg(date));
        const XlsxInspection::Workbook book = XlsxInspection::read(xlsx);
        // A sheet name cannot contain a slash in Excel, so the tab reads "Payments - Allocations"
        // while the title in the first row keeps the slash.
        QCOMPARE(book.sheetNames, QStringList{QStringLiteral("Payments - Allocations")});
        const QList<QStringList> rows = book.rows();
        // Four rows stand above the data: the title, the filters, the date and the column
        // headings. The CSV has the headings alone, so the fourth row here is compared with its
        // first line.
        QCOMPARE(rows.size(), qsizetype(m_reportLines.size() + 4));
        QCOMPARE(rows[0], QStringList{QStringLiteral("Payments / Allocations")});
        QCOMPARE(rows[1], QStringList{QStringLiteral("No filters applied")});
        QCOMPARE(rows[2], QStringList{QStringLiteral("Generated ") + date});
        QCOMPARE(rows[3].join(QLatin1Char(',')), expectedPaymentsCsv().first());
        QCOMPARE(rows.mid(4), expectedPaymentsSheetRows());

        const QByteArray pdf = exportReport(ReportArea::paymentsAndAllocations, ExportFormat::pdf,
                                            savePath(QStringLiteral("payments.pdf")));
        QCOMPARE(m_dialogs->proposed.last(), QStringLiteral("Payments_Allocations_%1.pdf").arg(date));
        const PdfInspection::Document document = PdfInspection::read(pdf);
        QVERIFY(document.allFontsEmbedded);
        // The pages are joined with a space between them, so the expected parts are found in order
        // even when the table runs over to another page, and words on either side of the break do
        // not merge.
        QString text;
        for (const PdfInspection::PageContent& page : document.pages)
            text += readAsText(page.text) + QLatin1Char(' ');
        const QStringList missing = missingInOrder(text, expectedPaymentsPdfParts());
        QVERIFY2(missing.isEmpty(),
                 qPrintable(missing.join(QStringLiteral(" / ")) + QStringLiteral(" missing in: ") + text));
        // The payment ids are left out of the PDF.
        QVERIFY(!text.contains(m_reportLines.front().paymentId));
    }

    // 10. A full backup saved from the backup page and validated there.
    void aBackupDownloadedAndValidated()
    {
        auto* settings = openDestination<SettingsScreen>(AppDestinationId::settings);
        QVERIFY(settings);
        settings->backupButton()->click();
        auto* backup = awaitTop<BackupDataScreen>(navigator());
        QVERIFY(backup);
        QTRY_COMPARE_WITH_TIMEOUT(backup->loadStatus(), BackupDataScreen::LoadStatus::loaded, kTimeout);
        const QString zip = savePath(QStringLiteral("backup.zip"));
        m_dialogs->answer = zip;
        backup->downloadButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(backup->generateState(), BackupDataScreen::GenerateState::success, kTimeout);
        QCOMPARE(backup->generateMessageLabel()->text(), QStringLiteral("Saved to ") + zip);
        QVERIFY(
            m_dialogs->proposed.last().startsWith(QStringLiteral("Ulmora_Backup_") + kWorkspace + QLatin1Char('_')));

        // The file just saved is the one handed back for validation, so this tests that the
        // program accepts its own backup.
        m_dialogs->openAnswer = zip;
        backup->chooseFileButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(backup->validateState(), BackupDataScreen::ValidateState::success, kTimeout);
        // Row counts are compared by dataset name, so a missing, extra or short dataset shows up
        // by name and not merely as a wrong total.
        const QMap<QString, qint64> expected = expectedBackupCounts();
        QMap<QString, qint64> counted;
        qint64 rows = 0;
        for (const auto& [name, count] : backup->validationSummary()->rowCounts) {
            counted.insert(name, count);
            rows += count;
        }
        QCOMPARE(counted, expected);
        QCOMPARE(backup->validateResultLabel()->text(),
                 QStringLiteral("Valid. %1 · generated %2 · %3 rows across %4 datasets.")
                     .arg(kWorkspace, m_today.toString(Qt::ISODate))
                     .arg(rows)
                     .arg(expected.size()));

        // What it holds of the money: the payments as recorded, to the paisa.
        const QList<QStringList> payments =
            csvRecords(BackupFixtures::entry(fileBytes(zip), QStringLiteral("Data/payments.csv")));
        // A heading and three payments: the cash, the UPI payment and the bank transfer. The
        // deposit has not paid anything yet at this point.
        QCOMPARE(payments.size(), qsizetype(4));
        const qsizetype amountColumn = payments[0].indexOf(QStringLiteral("amount_minor_units"));
        QVERIFY(amountColumn >= 0);
        QMap<QString, qint64> byPayment;
        // The backup has one row for each payment while the report has one for each charge, so the
        // parts are added up first: ₹7,350.00 and ₹4,650.75 give the UPI payment of ₹12,000.75.
        // This works because no payment left an unallocated rest.
        for (const ReportLine& line : m_reportLines)
            byPayment[line.paymentId] += line.amount;
        const qsizetype idColumn = payments[0].indexOf(QStringLiteral("id"));
        for (qsizetype i = 1; i < payments.size(); ++i)
            QCOMPARE(payments[i][amountColumn].toLongLong(), byPayment.value(payments[i][idColumn], -1));
        QVERIFY(leave(backup));
    }

    // 11. The first tenant moves out today: a lost key is charged, the deposit pays that and this
    //     month's electricity and the rest goes back, and the rent paid for the days after today
    //     becomes a credit. The page's preview, the booked settlement and the statement agree.
    void theFirstTenantMovesOutWithTheDepositPartlyApplied()
    {
        RentScreen* rent = openRentOverview();
        QVERIFY(rent);
        TenancyRentScreen* page = openTenancy(rent, kFirstTenant);
        QVERIFY(page);
        page->moveOutButton()->click();
        auto* moveOut = awaitTop<MoveOutSettlementScreen>(navigator());
        QVERIFY(moveOut);
        QTRY_COMPARE_WITH_TIMEOUT(moveOut->status(), MoveOutSettlementScreen::LoadStatus::loaded, kTimeout);
        // The page has to propose today by itself. The walk never sets the date, and the figures
        // below are worked out for today.
        QCOMPARE(moveOut->moveOutDate().date(), m_today);

        shown<QPushButton>(moveOut, QStringLiteral("addChargeButton"))->click();
        auto* charge = awaitTop<AddOtherChargeDialog>(navigator());
        QVERIFY(charge);
        type(charge->descriptionField(), QStringLiteral("Key replacement"));
        type(charge->amountField(), QStringLiteral("850.50"));
        charge->submitButton()->click();
        // Three things are awaited: the dialog has closed, the new charge is listed, and the page
        // has finished loading, since the cards read below are recalculated with the charge in
        // them.
        QTRY_VERIFY_WITH_TIMEOUT(topOf<MoveOutSettlementScreen>(navigator()) == moveOut &&
                                     moveOut->chargeLines().other.size() == 1 &&
                                     moveOut->status() == MoveOutSettlementScreen::LoadStatus::loaded,
                                 kTimeout);
        // Assigned before references into the list are taken below; assigning it later would leave
        // those references dangling.
        m_moveOutCharges = {{QStringLiteral("Key replacement"), m_today, 85050, 0}};

        // What the landlord works out: this period's rent to today, all of it paid already.
        const Owed& thisPeriod = m_firstRent.back();
        // The prorated rent is capped at the full charge, so a move-out late in the period can
        // never cost more than the period itself.
        const qint64 prorated = std::min(proratedTo(m_first, m_today), thisPeriod.amount);
        // This period's rent was paid in full in step 7, so whatever exceeds the prorated part is
        // the tenant's. If ₹600 were owed up to today, ₹17,350 less ₹600 would leave a credit of
        // ₹16,750.
        const qint64 credit = thisPeriod.paid - prorated;
        Owed& lastBill = m_bills[1];
        Owed& key = m_moveOutCharges[0];
        // What the deposit has to cover: this month's electricity bill and the key, ₹850.50. The
        // rent adds nothing because it is already paid.
        const qint64 charges = lastBill.outstanding() + key.outstanding();
        const qint64 refund = m_deposit - charges;
        // Seen from the landlord, a negative net is money owed to the tenant. The deposit refund
        // and the rent credit are added here but paid out by different routes, so the page shows
        // them apart.
        const qint64 net = -(refund + credit);
        // The expected cards below include a refund line and a credit line, so the walk needs both
        // amounts to be above zero.
        QVERIFY(credit > 0 && refund > 0);

        // The bill's label is taken from the page, so these cards only prove that it is used
        // consistently. Its wording and dates are checked in the statement further down.
        const QString billLabel = moveOut->chargeLines().utility.value(0).label;
        QCOMPARE(
            lineRows(shown<QWidget>(moveOut, QStringLiteral("finalRentCard"))),
            (QStringList{QStringLiteral("This period (prorated to %1) | %2").arg(shortDate(m_today), rupees(prorated)),
                         QStringLiteral("Already paid toward this period | ") + rupees(-prorated)}));
        QCOMPARE(lineRows(shown<QWidget>(moveOut, QStringLiteral("utilitiesCard"))),
                 QStringList{billLabel + QStringLiteral(" | ") + rupees(lastBill.outstanding())});
        QCOMPARE(lineRows(shown<QWidget>(moveOut, QStringLiteral("otherChargesCard"))),
                 QStringList{QStringLiteral("Key replacement | ") + rupees(key.amount)});
        QCOMPARE(lineRows(shown<QWidget>(moveOut, QStringLiteral("finalChargesCard"))),
                 QStringList{QStringLiteral("Total | ") + rupees(charges)});
        QCOMPARE(lineRows(shown<QWidget>(moveOut, QStringLiteral("depositCard"))),
                 (QStringList{QStringLiteral("Balance available | ") + rupees(m_deposit),
                              QStringLiteral("Applied to %1 | %2").arg(billLabel, rupees(-lastBill.outstanding())),
                              QStringLiteral("Applied to Key replacement | ") + rupees(-key.amount),
                              QStringLiteral("Refund due to tenant | ") + rupees(-refund)}));
        QCOMPARE(lineRows(shown<QWidget>(moveOut, QStringLiteral("paymentsAndCreditCard"))),
                 QStringList{QStringLiteral("Credit: rent paid beyond the move-out date | ") + rupees(-credit)});
        // The deposit refund to pay out now and the credit, which Tenant Credits refunds, apart.
        QCOMPARE(shownTexts(moveOut, QStringLiteral("netCaption")),
                 (QStringList{QStringLiteral("Refund To Tenant"), QStringLiteral("Tenant Credit")}));
        QCOMPARE(shownTexts(moveOut, QStringLiteral("netAmount")),
                 (QStringList{rupees(refund), rupeesAndPaise(credit)}));
        // Copied before the settlement is confirmed, so that the booked totals can be compared
        // with what the landlord saw and not with figures the page may recalculate afterwards.
        const MoveOutFigures preview = *moveOut->figures();
        QCOMPARE(preview.proratedCurrentCycle, prorated);
        // Only the prorated part counts as paid toward the period, not the whole payment. That
        // brings the final rent to zero, and the rest appears once, as the credit.
        QCOMPARE(preview.paidTowardCurrentCycle, prorated);
        QCOMPARE(preview.finalRent, 0);
        QCOMPARE(preview.utilities, lastBill.outstanding());
        QCOMPARE(preview.lateFees, 0);
        QCOMPARE(preview.otherCharges, key.amount);
        QCOMPARE(preview.allocated, charges);
        QCOMPARE(preview.refund, refund);
        QCOMPARE(preview.credit, credit);
        QCOMPARE(preview.net, net);

        shown<AppButton>(moveOut, QStringLiteral("confirmSettlementButton"))->click();
        auto* confirm = awaitTop<ConfirmDialog>(navigator());
        QVERIFY(confirm);
        QCOMPARE(confirm->title(), QStringLiteral("Confirm this settlement?"));
        QVERIFY(press(confirm, QStringLiteral("Confirm Settlement")));
        QTRY_VERIFY_WITH_TIMEOUT(moveOut->settlement().has_value(), kTimeout);
        QCOMPARE(moveOut->settleError(), std::nullopt);

        // What was booked is what was previewed.
        const TenancySettlement settled = *moveOut->settlement();
        QCOMPARE(settled.moveOutDate, m_today);
        // Both sides are reduced to the same set of totals, because the booked settlement and the
        // preview are different types.
        QCOMPARE(bookedTotals(settled), previewedTotals(preview));
        // The rent paid beyond today went back as the credit: the month no longer counts it.
        m_firstRent.back().takenOffAtEnd = credit;
        QCOMPARE(
            lineRows(shown<QWidget>(moveOut, QStringLiteral("settlementResultCard"))),
            (QStringList{QStringLiteral("Rent | ₹0"), QStringLiteral("Utilities | ") + rupees(lastBill.outstanding()),
                         QStringLiteral("Late Fees | ₹0"), QStringLiteral("Other Charges | ") + rupees(key.amount),
                         QStringLiteral("Deposit Applied | ") + rupees(-charges),
                         QStringLiteral("Deposit Refunded | ") + rupees(-refund),
                         QStringLiteral("Tenant Credit Issued | ") + rupees(-credit)}));
        QCOMPARE(shownTexts(moveOut, QStringLiteral("resultNet")),
                 (QStringList{QStringLiteral("Refund %1 to tenant").arg(rupees(refund)),
                              QStringLiteral("%1 issued as a tenant credit — refund it from Tenant Credits")
                                  .arg(rupeesAndPaise(credit))}));

        // The statement, to the paisa, line by line as previewed.
        const QString statement = savePath(QStringLiteral("statement.pdf"));
        m_dialogs->answer = statement;
        shown<AppButton>(moveOut, QStringLiteral("downloadStatementButton"))->click();
        // The end of the download and the presence of the file are both required, since before the
        // download starts the first condition could hold with nothing written.
        QTRY_VERIFY_WITH_TIMEOUT(!moveOut->isDownloading() && QFile::exists(statement), kTimeout);
        QCOMPARE(moveOut->downloadError(), std::nullopt);
        QCOMPARE(
            m_dialogs->proposed.last(),
            QStringLiteral("Settlement-%1-%2.pdf").arg(kFirstTenant, m_today.toString(QStringLiteral("d MMM yyyy"))));
        const PdfInspection::Document pdf = PdfInspection::read(fileBytes(statement));
        QCOMPARE(pdf.title, QStringLiteral("Final Settlement Statement — ") + kFirstTenant);
        QVERIFY(pdf.allFontsEmbedded);
        const QString text = readAsText(pdf.pages.value(0).text);
        // The period begins on the tenancy's own cycle day, not on the first of the month, because
        // this tenancy has no fixed due day. The electricity period below follows the calendar
        // month.
        const QString cycleStart = slashDate(m_first.cycleStartOf(m_today));
        // The order matters as much as the words: repeated headings such as "Security Deposit" and
        // "Net Position" are told apart only by the line that follows each. Amounts that go back
        // to the tenant are negative.
        const QStringList missing = missingInOrder(
            text,
            {QStringLiteral("Final Settlement Statement"),
             QStringLiteral("%1 · %2 · %3 · Moved out %4 · Settled %5")
                 .arg(kFirstTenant, kProperty, kFirstUnit, slashDate(m_today), slashDate(settled.settledAt.date())),
             QStringLiteral("Rent"),
             QStringLiteral("Current period %1 – %2 (prorated)").arg(cycleStart, slashDate(m_today)),
             rupeesAndPaise(prorated),
             QStringLiteral("Rent"),
             QStringLiteral("Already paid toward the current period"),
             rupeesAndPaise(-prorated),
             QStringLiteral("Utilities"),
             QStringLiteral("Electricity %1 – %2")
                 .arg(slashDate(firstOfMonth(m_today)), slashDate(lastOfMonth(m_today))),
             rupeesAndPaise(lastBill.outstanding()),
             QStringLiteral("Other Charges"),
             QStringLiteral("Key replacement"),
             rupeesAndPaise(key.amount),
             QStringLiteral("Security Deposit"),
             QStringLiteral("Deposit applied to utilities"),
             rupeesAndPaise(-lastBill.outstanding()),
             QStringLiteral("Security Deposit"),
             QStringLiteral("Deposit applied to an other charge"),
             rupeesAndPaise(-key.amount),
             QStringLiteral("Security Deposit"),
             QStringLiteral("Deposit refunded to tenant"),
             rupeesAndPaise(-refund),
             QStringLiteral("Tenant Credit"),
             QStringLiteral("Rent paid beyond the move-out date credited to tenant"),
             rupeesAndPaise(-credit),
             QStringLiteral("Net Position"),
             QStringLiteral("Refund to tenant"),
             rupeesAndPaise(-refund),
             QStringLiteral("Net Position"),
             QStringLiteral("Issued as a tenant credit — refund it from Tenant Credits"),
             rupeesAndPaise(-credit)});
        // That wording belongs to the preview's deposit card, where the refund is still to come.
        // The statement is drawn up after the settlement and says the deposit was refunded.
        QVERIFY2(!text.contains(QStringLiteral("Refund due to tenant")), qPrintable(text));
        QVERIFY2(missing.isEmpty(),
                 qPrintable(missing.join(QStringLiteral(" / ")) + QStringLiteral(" missing in: ") + text));

        // The deposit paid the bill, then the key, as its card listed them; both are in the payments
        // report from now on, in that order.
        std::vector<ReportLine> applied;
        // The walk's own books are changed only now, because the comparisons above still call
        // outstanding() on both charges. Marking them paid earlier would turn those expected
        // amounts into zero.
        for (Owed* paidByDeposit : {&lastBill, &key}) {
            const qint64 part = paidByDeposit->outstanding();
            paidByDeposit->paid += part;
            // The payment id and the note are left empty, as the back end assigns them. Step 13
            // recognises these lines by the empty id and fills both in from the exported report.
            applied.push_back(
                {QString(), m_today, QStringLiteral("Deposit Applied"), QString(), paidByDeposit->date, part});
        }
        // The report lists the latest payment first, so the new lines go to the front. This moves
        // the bank transfer to positions 2 to 5, which step 13 counts on.
        m_reportLines.insert(m_reportLines.begin(), applied.begin(), applied.end());
        m_credit = credit;

        // "Done" leaves the result and the tenancy's page; the overview lists the second tenant alone.
        const int loads = rent->loadCount();
        QVERIFY(press(moveOut, QStringLiteral("Done")));
        // One route left means that both the result and the tenancy's page are gone. The load
        // count, taken before the press, shows that the overview has been refreshed since the
        // move-out.
        QTRY_VERIFY_WITH_TIMEOUT(navigator()->routeCount() == 1 && rent->loadCount() > loads &&
                                     rent->loadStatus() == RentScreen::LoadStatus::loaded,
                                 kTimeout);
        checkRentOverview(rent, false);
    }

    // 12. The credit the settlement issued is refunded from the tenant credits.
    void theSettlementsCreditIsRefunded()
    {
        auto* rent = qobject_cast<RentScreen*>(shell()->currentPage());
        QVERIFY(rent);
        // The pill counts credits still open. It reads 1 here and has to disappear once the refund
        // at the end of this step brings the number to zero.
        QVERIFY(rent->tenantCreditsButton()->isPillShown());
        QCOMPARE(rent->tenantCreditsButton()->pillText(), QStringLiteral("1"));
        rent->tenantCreditsButton()->click();
        auto* credits = awaitTop<TenantCreditsScreen>(navigator());
        QVERIFY(credits);
        QTRY_COMPARE_WITH_TIMEOUT(credits->status(), TenantCreditsScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(credits->activeEntries().size(), 1);
        QCOMPARE(shownText(credits, QStringLiteral("creditTenantName")), kFirstTenant);
        QCOMPARE(shownText(credits, QStringLiteral("creditPlace")), kProperty + QStringLiteral(" • ") + kFirstUnit);
        // A credit shows its paise wherever its balance stands.
        QCOMPARE(shownText(credits, QStringLiteral("creditRemaining")), rupeesAndPaise(m_credit));

        // Exactly one active credit was confirmed above, so the first card found is the right one.
        QTest::mouseClick(credits->findChild<TenantCreditCard*>(), Qt::LeftButton);
        auto* detail = awaitTop<TenantCreditDetailScreen>(navigator());
        QVERIFY(detail);
        QTRY_COMPARE_WITH_TIMEOUT(detail->status(), TenantCreditDetailScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(shownText(detail, QStringLiteral("creditSource")), QStringLiteral("Created from Move-Out Settlement"));
        // The first amount is the credit as issued, the second what has been refunded and the
        // third what remains. The refund below moves the whole sum from the third to the second
        // and leaves the first unchanged.
        QCOMPARE(shownTexts(detail, QStringLiteral("amountValue")),
                 (QStringList{rupeesAndPaise(m_credit), QStringLiteral("₹0.00"), rupeesAndPaise(m_credit)}));
        detail->findChild<AppButton*>(QStringLiteral("refundButton"))->click();
        auto* refund = awaitTop<TenantCreditRefundDialog>(navigator());
        QVERIFY(refund);
        type(refund->amountField(), plainDecimal(m_credit));
        type(refund->noteField(), QStringLiteral("Returned by UPI"));
        QVERIFY(press(refund, QStringLiteral("Refund")));
        // Both are needed: the credit's new state, and the end of the reload that brings the
        // totals and the list of transactions up to date.
        QTRY_VERIFY_WITH_TIMEOUT(detail->credit() && detail->credit()->state == TenantCreditState::refunded &&
                                     detail->status() == TenantCreditDetailScreen::LoadStatus::loaded,
                                 kTimeout);
        QCOMPARE(detail->totals().refunded, m_credit);
        QCOMPARE(shownTexts(detail, QStringLiteral("amountValue")),
                 (QStringList{rupeesAndPaise(m_credit), rupeesAndPaise(m_credit), QStringLiteral("₹0.00")}));
        QCOMPARE(shownTexts(detail, QStringLiteral("transactionTitle")),
                 (QStringList{QStringLiteral("Credit issued"), QStringLiteral("Refund to tenant")}));
        QVERIFY(leave(detail));
        // The list has to drop the credit from the active entries without being reopened, so the
        // walk waits for it to refresh on return from the detail page.
        QTRY_VERIFY_WITH_TIMEOUT(credits->status() == TenantCreditsScreen::LoadStatus::loaded &&
                                     credits->refundedEntries().size() == 1,
                                 kTimeout);
        QCOMPARE(credits->activeEntries().size(), 0);
        QVERIFY(leave(credits, rent));
        QVERIFY(!rent->tenantCreditsButton()->isPillShown());
    }

    // 13. Everything agrees: the overview, the closed tenancies, the dashboard, the property, the
    //     unit's deposit and the reports.
    void theDashboardAndTheReportsAgree()
    {
        auto* rent = qobject_cast<RentScreen*>(shell()->currentPage());
        QVERIFY(rent);
        checkRentOverview(rent, false);
        rent->closedTenanciesButton()->click();
        auto* closed = awaitTop<ClosedTenanciesWithBalanceScreen>(navigator());
        QVERIFY(closed);
        QTRY_COMPARE_WITH_TIMEOUT(closed->status(), ClosedTenanciesWithBalanceScreen::LoadStatus::loaded, kTimeout);
        QVERIFY(closed->entries().isEmpty()); // the first tenancy was settled in full
        QVERIFY(leave(closed));

        const qint64 lastPayment =
            m_reportLines[2].amount + m_reportLines[3].amount + m_reportLines[4].amount + m_reportLines[5].amount;
        // One unit is occupied now, and the recent payments run from the latest to the earliest.
        // The dashboard drops the paise, so the ₹12,000.75 paid by UPI appears as ₹12,000.
        checkDashboard(
            1, false,
            {QStringLiteral("%1 | Deposit Applied | %2 | Today")
                 .arg(kFirstTenant, truncatedRupees(m_reportLines[0].amount + m_reportLines[1].amount)),
             QStringLiteral("%1 | Bank transfer | %2 | Today").arg(kFirstTenant, truncatedRupees(lastPayment)),
             QStringLiteral("%1 | UPI | ₹12,000 | Today").arg(kFirstTenant),
             QStringLiteral("%1 | Cash | ₹10,000 | Today").arg(kFirstTenant)});
        if (QTest::currentTestFailed())
            return;

        auto* properties = openDestination<PropertiesScreen>(AppDestinationId::properties);
        QVERIFY(properties);
        QTRY_COMPARE_WITH_TIMEOUT(properties->status(), PropertiesScreen::LoadStatus::loaded, kTimeout);
        PropertyCard* card = properties->grid()->findChild<PropertyCard*>();
        QVERIFY(card);
        // The property's month counts both tenancies, as the dashboard does: the first stays counted
        // after it moved out this month.
        const RentPosition first = rentPositionOf(m_firstRent, m_today);
        const RentPosition second = rentPositionOf(m_secondRent, m_today);
        const qint64 expected = first.dueThisMonth + second.dueThisMonth;
        const qint64 collected = first.collectedThisMonth + second.collectedThisMonth;
        QCOMPARE(shownText(card, QStringLiteral("unitsValue")), QStringLiteral("2"));
        QCOMPARE(shownText(card, QStringLiteral("occupiedValue")), QStringLiteral("1"));
        QCOMPARE(shownText(card, QStringLiteral("vacantValue")), QStringLiteral("1"));
        QCOMPARE(shownText(card, QStringLiteral("expectedValue")), truncatedRupees(expected));
        QCOMPARE(shownText(card, QStringLiteral("collectedValue")), truncatedRupees(collected));
        // The paise are dropped after subtracting, not before. With ₹100.50 expected and ₹20.75
        // collected, ₹79.75 is outstanding and shows as ₹79, while subtracting the shown figures
        // would give ₹80.
        QCOMPARE(shownText(card, QStringLiteral("outstandingValue")), truncatedRupees(expected - collected));

        // The first unit is free again; its deposit was settled by the move-out.
        card->viewUnitsButton()->click();
        UnitsScreen* units = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((units = qobject_cast<UnitsScreen*>(shell()->currentPage())) != nullptr &&
                                     units->status() == UnitsScreen::LoadStatus::loaded,
                                 kTimeout);
        QCOMPARE(unitRowOf(units, kFirstUnit)->badge()->text(), QStringLiteral("VACANT"));
        QCOMPARE(unitRowOf(units, kSecondUnit)->badge()->text(), QStringLiteral("OCCUPIED"));
        QCOMPARE(unitsStrip(units),
                 (QStringList{QStringLiteral("Total=2"), QStringLiteral("Occupied=1"), QStringLiteral("Vacant=1")}));
        runMenuEntry(unitRowOf(units, kFirstUnit), QStringLiteral("unitSecurityDeposit"));
        auto* deposit = awaitTop<UnitSecurityDepositScreen>(navigator());
        QVERIFY(deposit);
        QTRY_COMPARE_WITH_TIMEOUT(deposit->status(), UnitSecurityDepositScreen::LoadStatus::loaded, kTimeout);
        // The deposit history has one deduction for the bill and the key together, whereas the
        // payments report splits it into a line for each.
        const qint64 applied = m_reportLines[0].amount + m_reportLines[1].amount;
        QCOMPARE(shown<AppStatusBadge>(deposit, QStringLiteral("depositBadge"))->text(), QStringLiteral("SETTLED"));
        QCOMPARE(shownTexts(deposit, QStringLiteral("figureAmount")),
                 (QStringList{rupeesAndPaise(m_deposit), QStringLiteral("₹0.00")}));
        // Latest first: the refund was booked after the deduction, both after the deposit came in.
        QCOMPARE(shownTexts(deposit, QStringLiteral("transactionAmount")),
                 (QStringList{QStringLiteral("\u2212") + rupeesAndPaise(m_deposit - applied),
                              QStringLiteral("\u2212") + rupeesAndPaise(applied),
                              QStringLiteral("+") + rupeesAndPaise(m_deposit)}));
        QVERIFY(leave(deposit));

        // The payments report now holds what the deposit paid too.
        const QByteArray csv = exportReport(ReportArea::paymentsAndAllocations, ExportFormat::csv,
                                            savePath(QStringLiteral("payments-after-move-out.csv")));
        QList<QStringList> records = csvRecords(csv);
        QCOMPARE(records.size(), qsizetype(m_reportLines.size() + 1));
        // Takes over the id and note the back end gave the deposit's payment. The offset of one
        // skips the headings. For these two lines, the comparison below then bears on the
        // remaining columns, such as the date, the method and the amount.
        for (std::size_t i = 0; i < m_reportLines.size(); ++i) {
            if (m_reportLines[i].paymentId.isEmpty()) {
                m_reportLines[i].paymentId = records[qsizetype(i) + 1].value(0);
                m_reportLines[i].note = records[qsizetype(i) + 1].value(3);
            }
        }
        QCOMPARE(records[1].value(0), records[2].value(0)); // one payment of the deposit, two lines
        QCOMPARE(joined(records), expectedPaymentsCsv());

        // The deposit's story in the security deposits report.
        const QList<QStringList> deposits = csvRecords(
            exportReport(ReportArea::securityDeposits, ExportFormat::csv, savePath(QStringLiteral("deposits.csv"))));
        // The headings and three movements: the deposit received, the part applied to charges and
        // the part refunded.
        QCOMPARE(deposits.size(), qsizetype(4));
        QCOMPARE(deposits[0].join(QLatin1Char(',')),
                 QStringLiteral("Property,Unit,Tenant,Agreed Amount,Deposit State,Transaction Type,Transaction Amount,"
                                "Transaction Date,Reason"));
        QStringList movements;
        for (qsizetype i = 1; i < deposits.size(); ++i)
            movements << deposits[i].mid(0, 8).join(QLatin1Char(','));
        movements.sort();
        const QStringList expectedMovements = expectedDepositMovements(applied);
        QCOMPARE(movements, expectedMovements);

        // Every rent charge with its status, as stored and as of today.
        const QList<QStringList> charges = csvRecords(
            exportReport(ReportArea::rentCharges, ExportFormat::csv, savePath(QStringLiteral("rent-charges.csv"))));
        QStringList shownCharges;
        for (qsizetype i = 1; i < charges.size(); ++i)
            shownCharges << charges[i].join(QLatin1Char(','));
        // Sorted because the order of the rows is not what this check is about; it compares the
        // content of each charge.
        shownCharges.sort();
        QCOMPARE(shownCharges, expectedRentChargeRecords());
    }
};

// Supplies main(), which creates the application object and runs the slots above in order. The
// class is declared in a source file, so the generated moc code has to be included after it for
// Q_OBJECT to link.
QTEST_MAIN(LiveTestLandlordMonth)
#include "live_test_landlord_month.moc"
