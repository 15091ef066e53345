// The meter-reading flow and the quick meter reading page, with scripted submit callbacks.

#include "app/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "features/utilities/presentation/meter_reading_flow.h"
#include "features/utilities/presentation/quick_meter_reading_screen.h"
#include "features/utilities/presentation/utility_charge_form_dialog.h"
#include "features/utilities/presentation/utility_config_form_dialog.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/window_layers.h"
#include "production/repositories/utility_charge_failure.h"
#include "production/utility_billing_rules.h"

#include "utility_test_kit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using ChargeSubmit = ScriptedSubmit<UtilityBillFigures, UtilityCharge>;
using ConfigSubmit = ScriptedSubmit<UtilityConfigSettings, UtilityConfig>;

namespace {

// Keeps occupancy and tenancy consistent: an occupied unit has an active tenancy, any other has
// none.
RentalUnit unit(UnitOccupancyStatus occupancy = UnitOccupancyStatus::occupied)
{
    RentalUnit u;
    u.id = QStringLiteral("unit-1");
    u.label = QStringLiteral("Flat 2B");
    u.occupancy = occupancy;
    if (occupancy == UnitOccupancyStatus::occupied)
        u.activeTenancyId = QStringLiteral("tenancy-1");
    return u;
}

// The defaults describe a meter that is ready for a quick reading. Passing no meter number leads
// to the set-up notice, and passing no rate makes the quick page hand over to the full form. The
// utility type stays at its default, and the titles checked below read Electricity.
UtilityConfig meteredConfig(std::optional<QString> meter = QStringLiteral("MTR-1"), std::optional<qint64> rate = 850,
                            std::optional<qint64> fixedCharge = {})
{
    UtilityConfig c;
    c.id = QStringLiteral("cfg-1");
    c.billingMode = UtilityBillingMode::metered;
    c.meterNumber = meter;
    c.defaultRateMinorUnits = rate;
    c.defaultFixedChargeMinorUnits = fixedCharge;
    return c;
}

// A bill of the month `monthsBack` months before this one, read from meter MTR-1.
UtilityCharge billOf(int monthsBack, std::optional<qint64> current = 1200500,
                     std::optional<QString> meter = QStringLiteral("MTR-1"))
{
    UtilityCharge b;
    // The id follows the month, so bills of different months can be told apart; 0 gives "bill-0".
    b.id = QStringLiteral("bill-%1").arg(monthsBack);
    b.periodStart = monthStart(monthsBack);
    b.periodEnd = utilityBillingPeriodEnd(b.periodStart);
    b.previousReadingMilliUnits = 1000000;
    // Readings are in thousandths of a unit, so the default 1200500 means 1200.5. This is the
    // value the next bill continues from; an empty one leaves nothing to continue from.
    b.currentReadingMilliUnits = current;
    b.rateMinorUnits = 850;
    // The number of the meter the bill was read from. When it differs from the configured one, as
    // with "OLD" against "MTR-1", the flow opens the full form instead of the quick page.
    b.meterNumberSnapshot = meter;
    return b;
}

// Awaits the flow in the background so that the test can go on clicking. The arguments are taken
// by value because the coroutine outlives the call that starts it; references to the caller's
// temporaries would dangle after the first suspension. The page is a plain pointer and must
// outlive the flow.
QCoro::Task<> runFlow(Page* page, RentalUnit u, UtilityConfig config, std::optional<UtilityCharge> latest, bool vacant,
                      UtilityChargeSubmit onCharge, UtilityConfigSubmit onConfig,
                      std::shared_ptr<dialogkit::Outcome<MeterReadingFlowResult>> outcome)
{
    outcome->value = co_await startMeterReadingFlow(page, std::move(u), std::move(config), std::move(latest), vacant,
                                                    std::move(onCharge), std::move(onConfig));
    // Set after the value, so a test that has seen `arrived` can dereference `value`.
    outcome->arrived = true;
}

// A window with scripted submit callbacks in place of a back end. Tests either run the whole flow
// from the home page or push the quick reading page directly, and then watch an outcome that fills
// in when the result arrives.
struct Window : UtilityTestWindow {

    // Starts the flow and returns without waiting for it. `vacant` sets both the unit's occupancy
    // and the flag passed to the flow, so the two cannot disagree.
    std::shared_ptr<dialogkit::Outcome<MeterReadingFlowResult>>
    flow(UtilityConfig config, std::optional<UtilityCharge> latest, bool vacant = false)
    {
        auto outcome = std::make_shared<dialogkit::Outcome<MeterReadingFlowResult>>();
        runFlow(home, unit(vacant ? UnitOccupancyStatus::vacant : UnitOccupancyStatus::occupied), std::move(config),
                std::move(latest), vacant, charges.callback(), configs.callback(), outcome);
        return outcome;
    }

    // Pushes the quick meter reading page as its openers do.
    QuickMeterReadingScreen* quickPage(UtilityConfig config, UtilityCharge last)
    {
        auto page = std::make_unique<QuickMeterReadingScreen>(unit(), UtilityType::electricity, std::move(config),
                                                              std::move(last), charges.callback());
        // Taken before the page is moved into the navigator, which owns it from then on. The
        // pointer is good only while the page is open.
        QuickMeterReadingScreen* shown = page.get();
        pageOutcome = dialogkit::collect(layers.navigator()->push<UtilityCharge>(std::move(page)));
        return shown;
    }

    ChargeSubmit charges;
    ConfigSubmit configs;
    // Null until quickPage() has run. Tests that use flow() check the outcome it returns instead.
    std::shared_ptr<dialogkit::Outcome<UtilityCharge>> pageOutcome;
};

// Finds the button by its visible text and returns null when no button reads exactly "Cancel", so
// a change of that label breaks the tests that cancel a dialog.
QPushButton* cancelOf(QWidget* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Cancel"))
            return button;
    }
    return nullptr;
}

} // namespace

// Covers the choices of the flow in turn: nothing for a vacant unit, a notice, the full form, or
// the quick page. The later tests exercise the quick page on its own. Each test builds its own
// window, so recorded calls and scripted answers do not carry over.
class TestMeterReadingFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); }

    // The missing meter number and the bill from three months ago would each raise a notice for an
    // occupied unit. That none appears shows that vacancy is decided before either of them.
    void aVacantUnitGetsNothing()
    {
        Window w;
        auto outcome = w.flow(meteredConfig(std::nullopt), billOf(3), true);
        QTRY_VERIFY(outcome->arrived);
        QVERIFY(!outcome->value->charge);
        QCOMPARE(w.topRoute(), static_cast<Route*>(w.home));
        QVERIFY(w.notice().isEmpty());
    }

    // Both rows are run with a bill of the current month. The second shows that a configuration
    // that is not metered gets the same notice.
    void aBilledPeriodIsOnlyANotice_data()
    {
        QTest::addColumn<UtilityConfig>("config");
        QTest::newRow("this month billed") << meteredConfig();
        UtilityConfig fixed = meteredConfig();
        fixed.billingMode = UtilityBillingMode::fixed;
        QTest::newRow("not metered") << fixed;
    }

    void aBilledPeriodIsOnlyANotice()
    {
        QFETCH(UtilityConfig, config);
        Window w;
        // Zero months back means the latest bill already covers this month, so no further period
        // is due.
        auto outcome = w.flow(config, billOf(0));
        QTRY_VERIFY(outcome->arrived);
        QVERIFY(!outcome->value->charge);
        QCOMPARE(w.notice(), QStringLiteral("This period is already billed."));
        QCOMPARE(w.topRoute(), static_cast<Route*>(w.home));
    }

    // The flow finishes as soon as the notice is up, with no bill. The notice's action then works
    // independently: it opens the configuration dialog and reports its own result.
    void settingUpTheMeterNumberFromTheNotice()
    {
        Window w;
        // The scripted answer has a meter number whatever the dialog sends, so the settings sent
        // are checked separately from the success notice.
        UtilityConfig saved = meteredConfig(QStringLiteral("NEW"));
        w.configs.answer.succeedWith(saved);
        auto outcome = w.flow(meteredConfig(std::nullopt), billOf(1));
        QTRY_VERIFY(outcome->arrived); // at once, without waiting for the action
        QVERIFY(!outcome->value->charge);
        QCOMPARE(w.notice(), QStringLiteral("Set the meter number once to enable Quick Meter Reading."));
        QCOMPARE(w.noticeAction()->text(), QStringLiteral("Set up"));
        QTest::mouseClick(w.noticeAction(), Qt::LeftButton);
        auto* dialog = qobject_cast<UtilityConfigFormDialog*>(w.topRoute());
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Edit Electricity"));
        // The stored 850 minor units are filled in as 8.5, without the trailing zero.
        QCOMPARE(dialog->rateField()->text(), QStringLiteral("8.5"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton); // the meter number left empty
        QTRY_COMPARE(w.notice(), QStringLiteral("Meter number saved."));
        QCOMPARE(w.configs.calls().size(), 1);
        // An empty field is sent as no value, not as an empty string.
        QVERIFY(!w.configs.lastCall().meterNumber);
        QCOMPARE(w.topRoute(), static_cast<Route*>(w.home));
    }

    // Each row is a latest bill that the quick page cannot continue from, with whether the
    // missing-period notice is due and the previous reading the form should be filled with.
    void theFullFormWhenAQuickReadingCannotContinue_data()
    {
        QTest::addColumn<UtilityCharge>("latest");
        QTest::addColumn<bool>("missingNotice");
        QTest::addColumn<QString>("previous");
        // After a bill from three months ago the next period is two months ago, so the current
        // month cannot be billed yet.
        QTest::newRow("a period missing") << billOf(3) << true << "1200.5";
        // The period is in order here, so no notice is shown, but the bill's meter number does not
        // match the configured MTR-1. Its last reading is still filled in.
        QTest::newRow("last month, another meter") << billOf(1, 1200500, QStringLiteral("OLD")) << false << "1200.5";
        // A bill without a current reading leaves the previous-reading field empty, not zero.
        QTest::newRow("last month, no reading") << billOf(1, std::nullopt) << false << "";
    }

    void theFullFormWhenAQuickReadingCannotContinue()
    {
        QFETCH(UtilityCharge, latest);
        QFETCH(bool, missingNotice);
        QFETCH(QString, previous);
        Window w;
        auto outcome = w.flow(meteredConfig(), latest);
        QTRY_VERIFY(qobject_cast<UtilityChargeFormDialog*>(w.topRoute()));
        auto* dialog = qobject_cast<UtilityChargeFormDialog*>(w.topRoute());
        // The form continues on the day after the latest bill ends, even when that is not the
        // current month: after billOf(3) it starts two months ago.
        QCOMPARE(dialog->periodStart(), latest.periodEnd.addDays(1));
        QCOMPARE(dialog->previousReadingField()->text(), previous);
        QCOMPARE(w.notice(), missingNotice ? QStringLiteral("An earlier billing period is missing. Use the advanced "
                                                            "form to record it first.")
                                           : QString());
        // Unlike with the notices, the flow stays pending while the form is open and ends only
        // when the form closes.
        QVERIFY(!outcome->arrived);
        QTest::mouseClick(cancelOf(dialog), Qt::LeftButton);
        QTRY_VERIFY(outcome->arrived);
        QVERIFY(!outcome->value->charge);
    }

    void aQuickReadingReturnsTheSavedBill()
    {
        Window w;
        // The scripted answer has an id that nothing in the form could produce, so finding it in
        // the outcome shows that the result comes from the submit callback.
        UtilityCharge stored = billOf(0);
        stored.id = QStringLiteral("stored");
        w.charges.answer.succeedWith(stored);
        auto outcome = w.flow(meteredConfig(), billOf(1));
        QTRY_VERIFY(qobject_cast<QuickMeterReadingScreen*>(w.topRoute()));
        auto* page = qobject_cast<QuickMeterReadingScreen*>(w.topRoute());
        QCOMPARE(page->appBar()->title(), QStringLiteral("Electricity · Quick reading"));
        QCOMPARE(page->periodStart(), monthStart(0));
        // Must be at least 1200.5, the last reading of billOf(1), or the page would refuse to
        // save.
        type(page->readingField(), QStringLiteral("1250"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(outcome->arrived);
        QCOMPARE(outcome->value->charge->id, QStringLiteral("stored"));
        // These are the figures the page submitted, not those of the scripted answer: the full
        // current month, following last month's bill.
        QCOMPARE(w.charges.lastCall().periodStart, monthStart(0));
        QCOMPARE(w.charges.lastCall().periodEnd, utilityBillingPeriodEnd(monthStart(0)));
    }

    // Cancelling still completes the flow, with an empty charge, so the caller is never left
    // waiting. Nothing is submitted.
    void leavingTheQuickReadingReturnsNothing()
    {
        Window w;
        auto outcome = w.flow(meteredConfig(), billOf(1));
        QTRY_VERIFY(qobject_cast<QuickMeterReadingScreen*>(w.topRoute()));
        QTest::mouseClick(qobject_cast<QuickMeterReadingScreen*>(w.topRoute())->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(outcome->arrived);
        QVERIFY(!outcome->value->charge);
        QVERIFY(w.charges.calls().isEmpty());
    }

    void quickReadingPreview_data()
    {
        QTest::addColumn<qint64>("previous");
        // Qt Test matches the type of each value with its column at run time, so the rows below
        // spell out qint64 and the optional; a plain integer literal would be rejected.
        QTest::addColumn<std::optional<qint64>>("fixedCharge");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("consumption");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("error");
        // 1350 − 1200.5 = 149.5 units, and 149.5 × ₹8.50 = ₹1,270.75.
        QTest::newRow("149.5 units") << qint64(1200500) << std::optional<qint64>() << "1350"
                                     << "149.5 units"
                                     << "₹1,270.75"
                                     << "";
        // The same consumption plus 5000 minor units: ₹1,270.75 + ₹50.00 = ₹1,320.75.
        QTest::newRow("with a fixed charge") << qint64(1200500) << std::optional<qint64>(5000) << "1350"
                                             << "149.5 units"
                                             << "₹1,320.75"
                                             << "";
        // A reading equal to the previous one is valid and gives a bill of zero.
        QTest::newRow("same reading") << qint64(1500000) << std::optional<qint64>() << "1500"
                                      << "0 units"
                                      << "₹0.00"
                                      << "";
        // A fixed charge of zero gives the same amount as none, but it is still a value: it is
        // displayed, and it is submitted as zero instead of being left out.
        QTest::newRow("same reading, fixed charge") << qint64(1500000) << std::optional<qint64>(0) << "1500"
                                                    << "0 units"
                                                    << "₹0.00"
                                                    << "";
        // One thousandth below the previous reading, the smallest step that must be refused.
        QTest::newRow("below previous") << qint64(1500000) << std::optional<qint64>() << "1499.999"
                                        << "—"
                                        << "—"
                                        << "Cannot be less than the previous reading";
        // Readings are kept in thousandths, so a fourth decimal cannot be stored. It is refused
        // with the same message as letters, rather than rounded.
        QTest::newRow("four decimals") << qint64(1500000) << std::optional<qint64>() << "1500.1234"
                                       << "—"
                                       << "—"
                                       << "Enter the current reading";
        QTest::newRow("letters") << qint64(1500000) << std::optional<qint64>() << "abc"
                                 << "—"
                                 << "—"
                                 << "Enter the current reading";
    }

    void quickReadingPreview()
    {
        QFETCH(qint64, previous);
        QFETCH(std::optional<qint64>, fixedCharge);
        QFETCH(QString, typed);
        QFETCH(QString, consumption);
        QFETCH(QString, amount);
        QFETCH(QString, error);
        Window w;
        // The bill's current reading becomes the page's previous reading, which is why `previous`
        // is passed there.
        QuickMeterReadingScreen* page =
            w.quickPage(meteredConfig(QStringLiteral("MTR-1"), 850, fixedCharge), billOf(1, previous));
        QCOMPARE(page->rateText(), QStringLiteral("₹8.50/unit"));
        // The text is empty only when there is no fixed charge at all; a charge of zero still has
        // one.
        QCOMPARE(page->fixedChargeText().isEmpty(), !fixedCharge.has_value());
        QCOMPARE(page->readingField()->hint(), QStringLiteral("e.g. ") + page->previousReadingText());
        // Before anything is typed there is no amount to show, so a dash stands in for it.
        QCOMPARE(page->amountText(), QStringLiteral("—"));
        type(page->readingField(), typed);
        // Consumption and amount follow the typing and need no save. For a refused reading both go
        // back to the dash.
        QCOMPARE(page->consumptionText(), consumption);
        QCOMPARE(page->amountText(), amount);
        QTest::keyClick(page->readingField()->lineEdit(), Qt::Key_Return); // Enter saves
        QCOMPARE(page->readingField()->errorText(), error);
        // A refused reading never reaches the submit callback and the page stays open, so there is
        // no outcome to wait for.
        if (!error.isEmpty()) {
            QVERIFY(w.charges.calls().isEmpty());
            return;
        }
        QTRY_VERIFY(w.pageOutcome->arrived);
        const UtilityBillFigures& sent = w.charges.lastCall();
        QCOMPARE(sent.previousReadingMilliUnits, std::optional<qint64>(previous));
        QCOMPARE(sent.rateMinorUnits, std::optional<qint64>(850));
        // Compared as optionals, so no charge and a charge of zero are told apart.
        QCOMPARE(sent.fixedChargeMinorUnits, fixedCharge);
    }

    // Fixed dates make the month lengths visible and independent of the day the test runs: a bill
    // ending on 31 March is followed by one from 1 April to 30 April. The reading still comes from
    // billOf(1).
    void theNewBillCoversTheMonthAfterTheLatest()
    {
        Window w;
        UtilityCharge march = billOf(1);
        march.periodStart = QDate(2026, 3, 1);
        march.periodEnd = QDate(2026, 3, 31);
        QuickMeterReadingScreen* page = w.quickPage(meteredConfig(), march);
        QCOMPARE(page->periodStart(), QDate(2026, 4, 1));
        QCOMPARE(page->periodEnd(), QDate(2026, 4, 30));
        QCOMPARE(page->previousReadingText(), QStringLiteral("1200.5"));
    }

    // A meter without a default rate cannot be billed from the reading alone: Save says why and
    // opens the full bill form with the reading typed; the bill saved there is the page's result.
    void withoutADefaultRateTheFullFormTakesOver()
    {
        Window w;
        UtilityCharge stored = billOf(0);
        stored.id = QStringLiteral("stored");
        w.charges.answer.succeedWith(stored);
        QuickMeterReadingScreen* page = w.quickPage(meteredConfig(QStringLiteral("MTR-1"), std::nullopt), billOf(1));
        QCOMPARE(page->rateText(), QStringLiteral("—"));
        type(page->readingField(), QStringLiteral("1300"));
        // 1300 − 1200.5 = 99.5 units. Consumption needs no rate, so it is shown while the amount
        // stays a dash.
        QCOMPARE(page->consumptionText(), QStringLiteral("99.5 units"));
        QCOMPARE(page->amountText(), QStringLiteral("—"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QCOMPARE(page->saveError(), QString::fromUtf8(QuickMeterReadingScreen::kNoRateMessage));
        // Save hands over without submitting, so the one submission comes from the full form.
        QVERIFY(w.charges.calls().isEmpty());
        auto* form = qobject_cast<UtilityChargeFormDialog*>(w.topRoute());
        QVERIFY(form);
        QCOMPARE(form->currentReadingField()->text(), QStringLiteral("1300"));
        QCOMPARE(form->periodStart(), page->periodStart());
        type(form->rateField(), QStringLiteral("8.5"));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        // Closing the form with a bill also closes the quick page and passes the bill on to
        // whoever opened it.
        QTRY_VERIFY(w.pageOutcome->arrived);
        QCOMPARE(w.pageOutcome->value->id, QStringLiteral("stored"));
        // The rate typed in the form goes into this bill: 8.5 becomes 850. The reading carried
        // over from the quick page, 1300, is sent as 1300000 thousandths.
        QCOMPARE(w.charges.lastCall().rateMinorUnits, std::optional<qint64>(850));
        QCOMPARE(w.charges.lastCall().currentReadingMilliUnits, std::optional<qint64>(1300000));
    }

    // Leaving the full form without a bill keeps the quick page and its reason.
    void cancellingTheFullFormKeepsThePage()
    {
        Window w;
        QuickMeterReadingScreen* page = w.quickPage(meteredConfig(QStringLiteral("MTR-1"), std::nullopt), billOf(1));
        type(page->readingField(), QStringLiteral("1300"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        auto* form = qobject_cast<UtilityChargeFormDialog*>(w.topRoute());
        QVERIFY(form);
        QTest::mouseClick(cancelOf(form), Qt::LeftButton);
        // The quick page is on top again and is the same object, so `page` may still be used
        // below.
        QTRY_COMPARE(w.topRoute(), static_cast<Route*>(page));
        QVERIFY(!w.pageOutcome->arrived);
        QCOMPARE(page->saveError(), QString::fromUtf8(QuickMeterReadingScreen::kNoRateMessage));
        QVERIFY(w.charges.calls().isEmpty());
    }

    // While the bill is being saved the page cannot be left, so the saved bill reaches its opener.
    void theBackArrowWaitsForTheSave()
    {
        Window w;
        UtilityCharge stored = billOf(0);
        stored.id = QStringLiteral("stored");
        w.charges.answer.succeedWith(stored);
        // Held before Save is clicked, so that the save stays in progress until release() and its
        // state can be examined.
        w.charges.answer.hold();
        QuickMeterReadingScreen* page = w.quickPage(meteredConfig(), billOf(1));
        QVERIFY(page->appBar()->backButton()->isEnabled());
        type(page->readingField(), QStringLiteral("1300"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(page->isSaving());
        QVERIFY(!page->appBar()->backButton()->isEnabled());
        // click() does nothing on a disabled button, so the page must still be shown afterwards.
        page->appBar()->backButton()->click();
        QVERIFY(page->isShown());
        w.charges.answer.release();
        QTRY_VERIFY(w.pageOutcome->arrived);
        QCOMPARE(w.pageOutcome->value->id, QStringLiteral("stored"));
        QCOMPARE(w.charges.calls().size(), 1);
    }

    void aFailedSaveKeepsThePage()
    {
        Window w;
        w.charges.answer.failWith(
            UtilityChargeFailure(QStringLiteral("A bill for this billing period already exists.")));
        // The failure is held back too, which lets the test look at the page in the middle of the
        // save before the error arrives.
        w.charges.answer.hold();
        QuickMeterReadingScreen* page = w.quickPage(meteredConfig(), billOf(1));
        type(page->readingField(), QStringLiteral("1300"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(page->isSaving());
        QVERIFY(!page->cancelButton()->isEnabled());
        QVERIFY(!page->readingField()->isEnabled());
        // A second click during the save must not submit again; the call count below stays at one.
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        w.charges.answer.release();
        QTRY_COMPARE(page->saveError(), QStringLiteral("A bill for this billing period already exists."));
        QCOMPARE(w.charges.calls().size(), 1);
        QVERIFY(!page->isSaving());
        // The typed reading survives the failure, so the user can try again without entering it
        // anew.
        QCOMPARE(page->readingField()->text(), QStringLiteral("1300"));
        QVERIFY(page->isShown());
    }
};

QTEST_MAIN(TestMeterReadingFlow)
#include "test_meter_reading_flow.moc"
