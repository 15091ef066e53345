/*
 * Runs the start-tenancy form and the tenancy details dialog in a test window, with coroutines in
 * place of the backend. Each test opens a dialog through its static show(), fetches it with
 * window.top, works its fields and buttons, and then reads the dialog, the recorded calls and the
 * collected outcome. StartCalls and EndCalls carry data both ways: they record what a dialog sent
 * and set how the callback answers. Refusals by the dialog's own checks show at once, while
 * answers and closing need the event loop and so a QTRY wait. Listed rents are whole rupees, but
 * agreed rents and money to settle are paise.
 */
#include "app/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_dropdown.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "features/tenants/presentation/tenant_form_dialog.h"
#include "features/units/presentation/tenancy_details_dialog.h"
#include "features/units/presentation/tenancy_form_dialog.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"
#include "platform/ui/date_picker_dialog.h"
#include "production/repositories/tenancy_failure.h"
#include "support/dialog_test_kit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

RentalUnit vacantUnit()
{
    RentalUnit unit;
    unit.id = QStringLiteral("unit-1");
    unit.propertyId = QStringLiteral("property-1");
    unit.propertyName = QStringLiteral("Lakeview");
    unit.label = QStringLiteral("101");
    // Whole rupees: the form shows this as "12000", whereas agreedRentMinorUnits counts paise.
    unit.monthlyRent = 12000;
    return unit;
}

Tenant tenant(const QString& id, const QString& name)
{
    Tenant t;
    t.id = id;
    t.fullName = name;
    return t;
}

// The order matters: the tests choose by index, so 0 is t-1 and 1 is t-2.
QList<Tenant> twoTenants()
{
    return {tenant(QStringLiteral("t-1"), QStringLiteral("Asha Rao")),
            tenant(QStringLiteral("t-2"), QStringLiteral("Vikram Das"))};
}

// The calls the dialog made, and how the next one answers.
struct StartCalls {
    QList<TenancyStartInput> inputs;
    QString failure;          // a TenancyFailure with this sentence
    bool otherError = false;  // any other error
    Completer<bool> holdBack; // awaited when `hold` is set
    bool hold = false;
};

// Records the input before it waits or throws, so the list counts attempts and not successes. The
// input is taken by value because a coroutine can outlive its caller's arguments; the StartCalls
// behind the pointer has to live until the task is done.
QCoro::Task<void> startTenancy(TenancyStartInput input, StartCalls* calls)
{
    calls->inputs.append(input);
    if (calls->hold) {
        // The caller stays in its submitting state until the test completes holdBack.
        co_await calls->holdBack;
    }
    if (!calls->failure.isEmpty()) {
        throw TenancyFailure(calls->failure);
    }
    if (calls->otherError) {
        throw std::runtime_error("socket closed");
    }
}

QCoro::Task<Tenant> noTenant(QString, std::optional<QString>)
{
    throw std::runtime_error("not expected");
    // Not reached, but the co_return makes this function a coroutine. The exception is therefore
    // carried by the returned task and not thrown at the call itself.
    co_return Tenant{};
}

// A tenant dialog that the user cancels once `release` completes.
QCoro::Task<std::optional<Tenant>> cancelledAfter(Completer<bool> release)
{
    co_await release;
    co_return std::nullopt;
}

struct EndCalls {
    QList<QDateTime> dates;
    QString failure;
    std::optional<MoneyToSettle> unsettled; // answered instead of ending, when set
};

// Answers the end request in one of three ways: a failure is thrown and wins over the rest, a set
// `unsettled` reports money still to settle, and an empty optional means the tenancy ended. The
// date is recorded first, so refused requests count too.
QCoro::Task<std::optional<MoneyToSettle>> endTenancy(QDateTime moveOut, EndCalls* calls)
{
    calls->dates.append(moveOut);
    if (!calls->failure.isEmpty()) {
        throw TenancyFailure(calls->failure);
    }
    co_return calls->unsettled;
}

// The unit's tenancy: from `start`, at an agreed rent of 9,500 rupees and 50 paise.
Tenancy tenancyFrom(QDate start)
{
    Tenancy tenancy;
    tenancy.id = QStringLiteral("tenancy-1");
    tenancy.unitId = QStringLiteral("unit-1");
    tenancy.tenantId = QStringLiteral("t-1");
    tenancy.startDate = start;
    tenancy.agreedRentMinorUnits = 950050;
    return tenancy;
}

using EndOutcome = std::shared_ptr<dialogkit::Outcome<TenancyDetailsResult>>;

// Picks `date` in the dialog's move-out date picker, whose first day is `firstDate` when given.
void pickMoveOutDate(const dialogkit::DialogWindow& window, TenancyDetailsDialog* dialog, QDate date,
                     QDate firstDate = {})
{
    // Opens the picker directly, so the caller has to bring the dialog to its confirm step first.
    dialog->moveOutField()->openPicker();
    auto* picker = window.top<DatePickerDialog>();
    // A failed check returns from this helper only, and the calling test goes on with the old
    // date.
    QVERIFY(picker);
    if (firstDate.isValid())
        QCOMPARE(picker->calendar()->minimumDate(), firstDate);
    picker->calendar()->setSelectedDate(date);
    QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("datePickerOk")), Qt::LeftButton);
    // The picked date reaches the dialog through the event loop, so a caller may press confirm
    // only after this wait.
    QTRY_COMPARE(dialog->moveOutDate().date(), date);
}

// Gives an empty optional when the dialog closed without a value, so a test can compare the result
// without reading an absent value.
std::optional<TenancyDetailsResult::Choice> choiceOf(const EndOutcome& outcome)
{
    if (!outcome->value)
        return std::nullopt;
    return outcome->value->choice;
}

AppButton* submitButton(QWidget* dialog)
{
    return dialog->findChild<AppButton*>(QStringLiteral("submitButton"));
}

// Goes through the combo box, as a user's choice would. The index counts tenants from 0, since the
// box has no extra entry for "none".
void choose(AppDropdown* box, int index)
{
    box->comboBox()->setCurrentIndex(index);
}

} // namespace

class TestTenancyDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        // newTenantDialog() gives access to one opener shared by the whole program. This copy is
        // taken before any test replaces it, and cleanup() writes it back after each test, even a
        // failed one.
        m_tenantDialog = TenancyFormDialog::newTenantDialog();
    }
    // Tests that stand in for the tenant dialog put the real one back.
    void cleanup() { TenancyFormDialog::newTenantDialog() = m_tenantDialog; }

    void addNewTenantOpensTheTenantForm()
    {
        dialogkit::DialogWindow window;
        QList<std::pair<QString, std::optional<QString>>> added;
        // This lambda is not a coroutine itself, so the values are recorded at the call. The inner
        // coroutine takes the name as a parameter, which is copied into its frame; a capture would
        // live in the lambda object, which may be gone by the time the coroutine runs.
        auto addTenant = [&added](QString name, std::optional<QString> phone) -> QCoro::Task<Tenant> {
            added.append({name, phone});
            return [](QString n) -> QCoro::Task<Tenant> { co_return tenant(QStringLiteral("t-9"), n); }(name);
        };
        // The start callback is empty because this test does not submit the tenancy form.
        dialogkit::collect(TenancyFormDialog::show(window.home, {}, addTenant, twoTenants(), vacantUnit()));
        auto* dialog = window.top<TenancyFormDialog>();
        // Chooses t-2 first, so that the cancelled form has a selection it could wrongly lose.
        choose(dialog->tenantBox(), 1);

        // Cancelled: nothing is added and the choice stays.
        dialog->addTenantButton()->click();
        auto* form = window.top<TenantFormDialog>();
        QVERIFY(form);
        QVERIFY(!form->isEdit());
        // The button stays off while the tenant form is open, so a second form cannot be opened
        // with it.
        QVERIFY(!dialog->addTenantButton()->isEnabled());
        form->dismiss();
        QTRY_VERIFY(dialog->addTenantButton()->isEnabled());
        QCOMPARE(window.top<TenancyFormDialog>(), dialog);
        QVERIFY(added.isEmpty());
        QCOMPARE(dialog->tenantBox()->currentId(), std::optional<QString>(QStringLiteral("t-2")));

        // Saved: the form's values go to the add-tenant callback and the new tenant is chosen.
        dialog->addTenantButton()->click();
        // The second click opened a new form; the pointer from the first round must not be used
        // any more.
        form = window.top<TenantFormDialog>();
        QVERIFY(form);
        // Outer spaces are trimmed before the callback gets the values, but the space inside the
        // phone number stays: " 98450 12345 " arrives as "98450 12345".
        form->nameField()->setText(QStringLiteral("  Meera Iyer "));
        form->phoneField()->setText(QStringLiteral(" 98450 12345 "));
        form->submitButton()->click();
        QTRY_COMPARE(window.top<TenancyFormDialog>(), dialog);
        QTRY_COMPARE(dialog->tenantBox()->currentId(), std::optional<QString>(QStringLiteral("t-9")));
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().first, QStringLiteral("Meera Iyer"));
        QCOMPARE(added.first().second, std::optional<QString>(QStringLiteral("98450 12345")));
        // The two given tenants plus the added one.
        QCOMPARE(dialog->tenants().size(), 3);
    }

    void startSendsTheChosenValuesAndClosesWithTrue()
    {
        dialogkit::DialogWindow window;
        StartCalls calls;
        // The callback passes the address of `calls`, so that local is declared before the dialog
        // is shown and stays valid for the whole test.
        auto outcome = dialogkit::collect(TenancyFormDialog::show(
            window.home, [&calls](TenancyStartInput input) { return startTenancy(input, &calls); }, &noTenant,
            twoTenants(), vacantUnit()));
        auto* dialog = window.top<TenancyFormDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Start tenancy"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("tenancyUnitName"))->text(),
                 QStringLiteral("Lakeview • 101"));
        // Filled in from the unit's listed rent.
        QCOMPARE(dialog->rentField()->text(), QStringLiteral("12000"));
        QCOMPARE(dialog->tenantBox()->entryCount(), 2);
        // No tenant is chosen in advance, even though there are entries, so the user has to make
        // the choice.
        QCOMPARE(dialog->tenantBox()->currentId(), std::nullopt);
        QCOMPARE(dialog->startDateField()->date(), Clock::today());
        // A start date in the future cannot be picked: the last day is today.
        QCOMPARE(dialog->startDateField()->lastDate(), Clock::today());
        QCOMPARE(dialog->startDateField()->firstDate(), QDate(2000, 1, 1));

        choose(dialog->tenantBox(), 1);
        dialog->rentField()->setText(QStringLiteral("95"));
        submitButton(dialog)->click();
        QTRY_VERIFY(outcome->arrived);
        QCOMPARE(outcome->value, std::optional<bool>(true));
        QCOMPARE(calls.inputs.size(), 1);
        QCOMPARE(calls.inputs[0].tenantId, QStringLiteral("t-2"));
        // 95 rupees are sent as 95 * 100 = 9500 paise.
        QCOMPARE(calls.inputs[0].agreedRentMinorUnits, 9500);
        // The due day was left empty, which is sent as no value and not as 0.
        QCOMPARE(calls.inputs[0].dueDay, std::nullopt);
        QCOMPARE(calls.inputs[0].startDate.date(), Clock::today());
    }

    // Each row gives the typed values, the errors expected at each field and the due day sent. A
    // row with any error expects no call at all, so its last column is not read.
    void fieldRules_data()
    {
        QTest::addColumn<bool>("chooseTenant");
        QTest::addColumn<QString>("rent");
        QTest::addColumn<QString>("dueDay");
        QTest::addColumn<bool>("tenantError");
        QTest::addColumn<QString>("rentError"); // empty: none
        QTest::addColumn<bool>("dueDayError");
        QTest::addColumn<int>("sentDueDay"); // 0: none
        const QString invalid = QStringLiteral("Enter a valid monthly rent");
        const QString tooLarge = QStringLiteral("Enter an amount of at most ₹10,00,00,00,000.00.");
        // One submit reports all three errors together, not just the first one found.
        QTest::newRow("all three wrong") << false << "-1"
                                         << "40" << true << invalid << true << 0;
        // Zero is a valid rent; a negative one, as in the row above, is not.
        QTest::newRow("zero rent, day 1") << true << "0"
                                          << "1" << false << QString() << false << 1;
        QTest::newRow("day 31, spaces") << true << " 800 "
                                        << " 31 " << false << QString() << false << 31;
        QTest::newRow("day 0") << true << "800"
                               << "0" << false << QString() << true << 0;
        QTest::newRow("day 32") << true << "800"
                                << "32" << false << QString() << true << 0;
        QTest::newRow("day 7.5") << true << "800"
                                 << "7.5" << false << QString() << true << 0;
        QTest::newRow("day letters") << true << "800"
                                     << "abc" << false << QString() << true << 0;
        // The rent takes whole rupees only, so paise are refused and not rounded.
        QTest::newRow("decimal rent") << true << "800.50"
                                      << "" << false << invalid << false << 0;
        // Commas are accepted where grouping puts them: "1,200" is 1200 rupees and is sent as
        // 120000 paise.
        QTest::newRow("grouped rent") << true << "1,200"
                                      << "" << false << QString() << false << 0;
        // Without its commas this would also read 1200, so the row shows that their places are
        // checked before they are dropped.
        QTest::newRow("rent with commas out of place") << true << "1,2,00"
                                                       << "" << false << invalid << false << 0;
        QTest::newRow("empty rent") << true << ""
                                    << "" << false << invalid << false << 0;
        // The limit itself is allowed: 10,000,000,000 rupees is the amount that the tooLarge
        // sentence writes with Indian grouping. The next row is one rupee more and fails.
        QTest::newRow("the bound of an amount") << true << "10000000000"
                                                << "" << false << QString() << false << 0;
        QTest::newRow("a rupee beyond the bound") << true << "10000000001"
                                                  << "" << false << tooLarge << false << 0;
        // Times 100 this is about 10^19, beyond the roughly 9.2 * 10^18 that a signed 64-bit
        // integer holds. The size has to be checked before the change to paise, or the product
        // would overflow.
        QTest::newRow("rent beyond paise range") << true << "99999999999999999"
                                                 << "" << false << tooLarge << false << 0;
    }
    void fieldRules()
    {
        QFETCH(bool, chooseTenant);
        QFETCH(QString, rent);
        QFETCH(QString, dueDay);
        QFETCH(bool, tenantError);
        QFETCH(QString, rentError);
        QFETCH(bool, dueDayError);
        QFETCH(int, sentDueDay);
        dialogkit::DialogWindow window;
        StartCalls calls;
        auto outcome = dialogkit::collect(TenancyFormDialog::show(
            window.home, [&calls](TenancyStartInput input) { return startTenancy(input, &calls); }, &noTenant,
            twoTenants(), vacantUnit()));
        auto* dialog = window.top<TenancyFormDialog>();
        if (chooseTenant) {
            choose(dialog->tenantBox(), 0);
        }
        dialog->rentField()->setText(rent);
        dialog->dueDayField()->setText(dueDay);
        submitButton(dialog)->click();
        const bool anyError = tenantError || !rentError.isEmpty() || dueDayError;
        // The errors are compared without a wait, so the dialog has to set them during the click.
        // Fields without an expected error must show an empty text.
        QCOMPARE(dialog->tenantBox()->errorText(), tenantError ? QStringLiteral("Please choose a tenant") : QString());
        QCOMPARE(dialog->rentField()->errorText(), rentError);
        QCOMPARE(dialog->dueDayField()->errorText(),
                 dueDayError ? QStringLiteral("Enter a day between 1 and 31") : QString());
        // A refused form stays open and idle, and its callback was not called.
        if (anyError) {
            QVERIFY(!dialog->isSubmitting());
            QVERIFY(calls.inputs.isEmpty());
            QVERIFY(!outcome->arrived);
            return;
        }
        QTRY_VERIFY(outcome->arrived);
        QCOMPARE(calls.inputs.size(), 1);
        // The 0 of the table stands for no due day here; a typed 0 is an error and has already
        // returned above.
        QCOMPARE(calls.inputs[0].dueDay, sentDueDay ? std::optional<int>(sentDueDay) : std::nullopt);
        // Works out the expected paise from the typed text: " 800 " becomes 800 and then 80000,
        // and "1,200" becomes 1200 and then 120000.
        QCOMPARE(calls.inputs[0].agreedRentMinorUnits,
                 QString(rent).remove(QLatin1Char(',')).trimmed().toLongLong() * 100);
    }

    // Each error a submit showed goes as soon as its field holds what it needs, the tenant's as soon as
    // one is chosen; the others stay meanwhile.
    void errorsGoOnceTheValuesAreRight()
    {
        dialogkit::DialogWindow window;
        StartCalls calls;
        dialogkit::collect(TenancyFormDialog::show(
            window.home, [&calls](TenancyStartInput input) { return startTenancy(input, &calls); }, &noTenant,
            twoTenants(), vacantUnit()));
        auto* dialog = window.top<TenancyFormDialog>();
        // Leaves the tenant unchosen as well, so the first submit raises three errors that can
        // then be cleared one by one.
        dialog->rentField()->setText(QStringLiteral("12.5"));
        dialog->dueDayField()->setText(QStringLiteral("40"));
        submitButton(dialog)->click();
        QCOMPARE(dialog->tenantBox()->errorText(), QStringLiteral("Please choose a tenant"));
        QCOMPARE(dialog->rentField()->errorText(), QStringLiteral("Enter a valid monthly rent"));
        QCOMPARE(dialog->dueDayField()->errorText(), QStringLiteral("Enter a day between 1 and 31"));

        choose(dialog->tenantBox(), 1);
        QCOMPARE(dialog->tenantBox()->errorText(), QString());
        // setText leaves the cursor at the end, so Backspace turns "12.5" into "12.". That is an
        // edit but still no valid rent, so the error has to stay.
        QTest::keyClick(dialog->rentField()->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(dialog->rentField()->errorText(), QStringLiteral("Enter a valid monthly rent")); // "12."
        dialog->rentField()->setText(QStringLiteral("15,000"));
        QCOMPARE(dialog->rentField()->errorText(), QString());
        QCOMPARE(dialog->dueDayField()->errorText(), QStringLiteral("Enter a day between 1 and 31"));
        dialog->dueDayField()->setText(QStringLiteral("4"));
        QCOMPARE(dialog->dueDayField()->errorText(), QString());
        // Correcting the fields clears errors but does not send anything; that takes a new submit.
        QVERIFY(calls.inputs.isEmpty());
        submitButton(dialog)->click();
        QTRY_COMPARE(calls.inputs.size(), 1);
        // 15,000 rupees in paise.
        QCOMPARE(calls.inputs[0].agreedRentMinorUnits, 1500000);
    }

    void dueDayEnterSubmits()
    {
        dialogkit::DialogWindow window;
        StartCalls calls;
        dialogkit::collect(TenancyFormDialog::show(
            window.home, [&calls](TenancyStartInput input) { return startTenancy(input, &calls); }, &noTenant,
            twoTenants(), vacantUnit()));
        auto* dialog = window.top<TenancyFormDialog>();
        choose(dialog->tenantBox(), 0);
        dialog->dueDayField()->setText(QStringLiteral("5"));
        // Return in the due day field has to submit the form just as the button does.
        QTest::keyClick(dialog->dueDayField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(calls.inputs.size(), 1);
        QCOMPARE(calls.inputs[0].dueDay, std::optional<int>(5));
    }

    void failuresStayInTheDialog_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tenancy failure") << "This unit already has an active tenancy."
                                         << "This unit already has an active tenancy.";
        // An empty failure makes the test turn on otherError. The thrown text "socket closed" must
        // not reach the user, who gets a general sentence instead, while a TenancyFailure is shown
        // word for word.
        QTest::newRow("other error") << ""
                                     << "Something went wrong starting this tenancy. Please try again.";
    }
    void failuresStayInTheDialog()
    {
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        dialogkit::DialogWindow window;
        StartCalls calls;
        calls.failure = failure;
        calls.otherError = failure.isEmpty();
        auto outcome = dialogkit::collect(TenancyFormDialog::show(
            window.home, [&calls](TenancyStartInput input) { return startTenancy(input, &calls); }, &noTenant,
            twoTenants(), vacantUnit()));
        auto* dialog = window.top<TenancyFormDialog>();
        choose(dialog->tenantBox(), 0);
        dialog->dueDayField()->setText(QStringLiteral("9"));
        submitButton(dialog)->click();
        // The callback's error arrives through its task, so the text is waited for; the checks
        // after it rely on the submit being over.
        QTRY_COMPARE(dialog->formError()->text(), shown);
        QVERIFY(dialog->formError()->isVisible());
        QVERIFY(!dialog->isSubmitting());
        QVERIFY(!outcome->arrived);
        // What was entered survives the failure, so the user can try again without filling in the
        // form anew.
        QCOMPARE(dialog->dueDayField()->text(), QStringLiteral("9"));
        QCOMPARE(dialog->tenantBox()->currentId(), std::optional<QString>(QStringLiteral("t-1")));
    }

    void aSecondSubmitWhileOneRunsIsIgnored()
    {
        dialogkit::DialogWindow window;
        StartCalls calls;
        // Keeps the first submit running until holdBack completes, so the busy state can be looked
        // at.
        calls.hold = true;
        auto outcome = dialogkit::collect(TenancyFormDialog::show(
            window.home, [&calls](TenancyStartInput input) { return startTenancy(input, &calls); }, &noTenant,
            twoTenants(), vacantUnit()));
        auto* dialog = window.top<TenancyFormDialog>();
        choose(dialog->tenantBox(), 0);
        submitButton(dialog)->click();
        // The callback has already run up to its wait when click() returns, so no QTRY is needed.
        QCOMPARE(calls.inputs.size(), 1);
        QVERIFY(dialog->isSubmitting());
        QVERIFY(submitButton(dialog)->isBusy());
        QVERIFY(!dialog->tenantBox()->isEnabled());
        QVERIFY(!dialog->rentField()->isEnabled());
        QVERIFY(!dialog->startDateField()->isEnabled());
        QVERIFY(!dialog->addTenantButton()->isEnabled());
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->isEnabled());
        // Calling submit() passes by the disabled button, and Return goes to the line edit. Both
        // have to be stopped by the dialog's own check for a running submit, or the count would
        // rise to 2.
        dialog->submit();
        QTest::keyClick(dialog->dueDayField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(calls.inputs.size(), 1);
        // Lets the held call finish; only then does the dialog close with its value.
        calls.holdBack.complete(true);
        QTRY_VERIFY(outcome->arrived);
        QCOMPARE(outcome->value, std::optional<bool>(true));
    }

    void aTenantAddedOnTheSpotIsSelected()
    {
        dialogkit::DialogWindow window;
        QList<QString> addedNames;
        // Stands in for the tenant dialog: calls the add-tenant callback with a typed name.
        TenancyFormDialog::newTenantDialog() = [](QWidget*,
                                                  NewTenantSubmit submit) -> QCoro::Task<std::optional<Tenant>> {
            // Runs the form's own add-tenant callback as the real dialog would, then hands the
            // created tenant back as the dialog's result.
            Tenant created = co_await submit(QStringLiteral("Meera Iyer"), std::nullopt);
            co_return created;
        };
        auto addTenant = [&addedNames](QString name, std::optional<QString>) -> QCoro::Task<Tenant> {
            addedNames.append(name);
            return [](QString n) -> QCoro::Task<Tenant> { co_return tenant(QStringLiteral("t-9"), n); }(name);
        };
        dialogkit::collect(TenancyFormDialog::show(window.home, {}, addTenant, twoTenants(), vacantUnit()));
        auto* dialog = window.top<TenancyFormDialog>();
        // Raises the tenant error first, so the test can see that adding a tenant clears it
        // without another submit.
        submitButton(dialog)->click(); // no tenant chosen yet
        QCOMPARE(dialog->tenantBox()->errorText(), QStringLiteral("Please choose a tenant"));
        dialog->addTenantButton()->click();
        QTRY_COMPARE(dialog->tenantBox()->currentId(), std::optional<QString>(QStringLiteral("t-9")));
        QCOMPARE(addedNames, QList<QString>{QStringLiteral("Meera Iyer")});
        QCOMPARE(dialog->tenants().size(), 3);
        // The new tenant is appended: index 2 follows the two given ones.
        QCOMPARE(dialog->tenantBox()->entryLabel(2), QStringLiteral("Meera Iyer"));
        QCOMPARE(dialog->tenantBox()->errorText(), QString());
        QVERIFY(dialog->addTenantButton()->isEnabled());
    }

    void cancellingTheTenantDialogKeepsTheSelection()
    {
        dialogkit::DialogWindow window;
        Completer<bool> release;
        // The opener holds a copy of `release`, and completing the original below still wakes the
        // waiting coroutine, so the copies share one state.
        TenancyFormDialog::newTenantDialog() = [release](QWidget*, NewTenantSubmit) { return cancelledAfter(release); };
        dialogkit::collect(TenancyFormDialog::show(window.home, {}, &noTenant, twoTenants(), vacantUnit()));
        auto* dialog = window.top<TenancyFormDialog>();
        choose(dialog->tenantBox(), 1);
        dialog->addTenantButton()->click();
        // The opener is waiting at this point, so the dialog has to count as adding a tenant until
        // the answer comes.
        QVERIFY(dialog->isAddingTenant());
        QVERIFY(!dialog->addTenantButton()->isEnabled());
        release.complete(true);
        QTRY_VERIFY(!dialog->isAddingTenant());
        QVERIFY(dialog->addTenantButton()->isEnabled());
        // An empty answer means cancelled: neither the choice nor the list of tenants changes.
        QCOMPARE(dialog->tenantBox()->currentId(), std::optional<QString>(QStringLiteral("t-2")));
        QCOMPARE(dialog->tenants().size(), 2);
    }

    void tenancyViewShowsTenantAndAgreedRent_data()
    {
        QTest::addColumn<std::optional<QString>>("tenantName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("named") << std::optional<QString>(QStringLiteral("Asha Rao")) << "Asha Rao";
        QTest::newRow("no tenant name") << std::optional<QString>() << "Unknown";
    }
    void tenancyViewShowsTenantAndAgreedRent()
    {
        QFETCH(std::optional<QString>, tenantName);
        QFETCH(QString, shown);
        RentalUnit unit = vacantUnit();
        unit.occupancy = UnitOccupancyStatus::occupied;
        unit.tenantFullName = tenantName;
        // Differs from the agreed rent on purpose of the check below: 950050 paise has to show as
        // ₹9,500, and a label fed from the unit would show another amount.
        unit.monthlyRent = 125000;
        dialogkit::DialogWindow window;
        dialogkit::collect(TenancyDetailsDialog::show(window.home, {}, tenancyFrom(Clock::today()), unit));
        auto* dialog = window.top<TenancyDetailsDialog>();
        QCOMPARE(dialog->title(), QStringLiteral("Current tenancy"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("tenancyTenantName"))->text(), shown);
        // The tenancy's own agreed rent, not the unit's listed rent; the paise are dropped.
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("tenancyAgreedRent"))->text(), QStringLiteral("₹9,500/mo"));
        // The dialog opens as a plain view; the date field and the back button belong to the
        // confirm step.
        QVERIFY(!dialog->moveOutField()->isVisible());
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("backButton"))->isVisible());
    }

    void endingOnTheInitialDateSucceeds()
    {
        dialogkit::DialogWindow window;
        EndCalls calls;
        // Start, chosen date and last allowed day are all today, the shortest tenancy the dialog
        // accepts.
        const QDate start = Clock::today();
        EndOutcome outcome = dialogkit::collect(TenancyDetailsDialog::show(
            window.home, [&calls](QDateTime d) { return endTenancy(d, &calls); }, tenancyFrom(start), vacantUnit()));
        auto* dialog = window.top<TenancyDetailsDialog>();
        dialog->findChild<AppButton*>(QStringLiteral("endTenancyButton"))->click();
        QVERIFY(dialog->isConfirming());
        QCOMPARE(dialog->title(), QStringLiteral("End tenancy?"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("endTenancyText"))->text(),
                 QStringLiteral("This will make 101 vacant. The tenancy's history is preserved, never deleted."));
        QCOMPARE(dialog->moveOutField()->firstDate(), start);
        // The picker ends today: a tenancy ends on a day that has come.
        QCOMPARE(dialog->moveOutField()->lastDate(), Clock::today());
        // No date is picked: the dialog proposes today by itself, which the callback then
        // receives.
        dialog->findChild<AppButton*>(QStringLiteral("confirmEndButton"))->click();
        QTRY_VERIFY(outcome->arrived);
        QCOMPARE(choiceOf(outcome), std::optional(TenancyDetailsResult::Choice::ended));
        QCOMPARE(calls.dates.size(), 1);
        QCOMPARE(calls.dates[0].date(), start);
    }

    // A tenancy with money to settle is not ended: the dialog lists that money and leads on to the
    // move-out settlement on the chosen date; "Back" returns to the date.
    void moneyToSettleLeadsToTheSettlement()
    {
        dialogkit::DialogWindow window;
        EndCalls calls;
        // The amounts are paise, in the order deposit held, payments not applied, rent paid for
        // later days. 2000000 shows as ₹20,000 and 919400 as ₹9,194, and the zero in the middle
        // gets no line.
        calls.unsettled = MoneyToSettle{2000000, 0, 919400};
        const QDate start(2025, 10, 1);
        EndOutcome outcome = dialogkit::collect(TenancyDetailsDialog::show(
            window.home, [&calls](QDateTime d) { return endTenancy(d, &calls); }, tenancyFrom(start), vacantUnit()));
        auto* dialog = window.top<TenancyDetailsDialog>();
        // Goes straight to the confirm step, without a click on the end button.
        dialog->setConfirming(true);
        pickMoveOutDate(window, dialog, QDate(2025, 12, 16));
        dialog->findChild<AppButton*>(QStringLiteral("confirmEndButton"))->click();
        QTRY_COMPARE(dialog->mode(), TenancyDetailsDialog::Mode::settle);
        // An answer with money to settle changes the mode but leaves the dialog open.
        QVERIFY(!outcome->arrived);
        QCOMPARE(dialog->title(), QStringLiteral("Settle this tenancy first"));
        QStringList lines;
        // Joins each line's label and amount into one text, so a single comparison covers the
        // wording, the amounts and their order.
        for (QWidget* line : dialog->findChildren<QWidget*>(QStringLiteral("moneyToSettleLine"))) {
            lines << line->findChild<QLabel*>(QStringLiteral("moneyToSettleLabel"))->text() + QStringLiteral(" = ") +
                         line->findChild<QLabel*>(QStringLiteral("moneyToSettleAmount"))->text();
        }
        QCOMPARE(lines, (QStringList{QStringLiteral("Security deposit held = ₹20,000"),
                                     QStringLiteral("Rent paid for days after 16 Dec 2025 = ₹9,194")}));
        QVERIFY(!dialog->findChild<QWidget*>(QStringLiteral("confirmEndButton"))->isVisible());
        QVERIFY(!dialog->formError()->isVisible());

        dialog->findChild<QPushButton*>(QStringLiteral("settleBackButton"))->click();
        QVERIFY(dialog->isConfirming());
        QCOMPARE(dialog->moveOutField()->displayText(), QStringLiteral("2025-12-16"));
        // Now just the middle amount is set, so the second round has to show one line, for
        // payments not applied.
        calls.unsettled = MoneyToSettle{0, 150050, 0};
        dialog->findChild<AppButton*>(QStringLiteral("confirmEndButton"))->click();
        QTRY_COMPARE(dialog->mode(), TenancyDetailsDialog::Mode::settle);
        // findChildren finds hidden children too, so the two lines of the first round must be gone
        // from the dialog and not merely hidden.
        QCOMPARE(dialog->findChildren<QWidget*>(QStringLiteral("moneyToSettleLine")).size(), 1);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("moneyToSettleLabel"))->text(),
                 QStringLiteral("Payments not applied to any charge"));

        dialog->findChild<AppButton*>(QStringLiteral("openSettlementButton"))->click();
        QTRY_VERIFY(outcome->arrived);
        QCOMPARE(choiceOf(outcome), std::optional(TenancyDetailsResult::Choice::settle));
        // The result carries the chosen date along with the choice, so the settlement can start
        // from the same day.
        QCOMPARE(outcome->value->moveOutDate, QDate(2025, 12, 16));
        // One call for each press of confirm; opening the settlement does not call the callback
        // again.
        QCOMPARE(calls.dates.size(), 2);
    }

    void aMoveOutBeforeTheStartIsRefused()
    {
        dialogkit::DialogWindow window;
        EndCalls calls;
        EndOutcome outcome = dialogkit::collect(TenancyDetailsDialog::show(
            window.home, [&calls](QDateTime d) { return endTenancy(d, &calls); },
            tenancyFrom(Clock::today().addDays(1)), vacantUnit()));
        auto* dialog = window.top<TenancyDetailsDialog>();
        dialog->setConfirming(true);
        dialog->findChild<AppButton*>(QStringLiteral("confirmEndButton"))->click();
        // Today lies before a start of tomorrow. The dialog finds this itself, so the text is
        // there right after the click and the callback is not reached.
        QCOMPARE(dialog->formError()->text(), QStringLiteral("End date cannot be before the start date."));
        QVERIFY(!dialog->isSubmitting());
        QVERIFY(calls.dates.isEmpty());
        QVERIFY(!outcome->arrived);
    }

    // A tenancy ends on a day that has come: the picker stops at the program's today, and a date
    // after it (the dialog opened on a later day of the clock) is refused, never changed to today.
    void aMoveOutAfterTodayIsRefused()
    {
        dialogkit::DialogWindow window;
        EndCalls calls;
        const QDate today(2026, 3, 20);
        // An optional lets the test end one clock override and start another at a chosen moment.
        std::optional<ClockOverride> clock;
        // The dialog opens on 21 March and takes that day as its move-out date.
        clock.emplace(ClockOverride::frozenAt(QDateTime(today.addDays(1), QTime(9, 0))));
        EndOutcome outcome = dialogkit::collect(TenancyDetailsDialog::show(
            window.home, [&calls](QDateTime d) { return endTenancy(d, &calls); }, tenancyFrom(QDate(2025, 1, 10)),
            vacantUnit()));
        auto* dialog = window.top<TenancyDetailsDialog>();
        // The argument of emplace is built before the old value goes, so without this reset the
        // two overrides would exist together for a moment.
        clock.reset();
        clock.emplace(ClockOverride::frozenAt(QDateTime(today, QTime(9, 0))));
        // The last day is read from the clock as it stands now, 20 March, while the move-out date
        // keeps the 21 March from opening.
        dialog->setConfirming(true);
        QCOMPARE(dialog->moveOutField()->lastDate(), today);
        QCOMPARE(dialog->moveOutDate().date(), today.addDays(1));
        dialog->findChild<AppButton*>(QStringLiteral("confirmEndButton"))->click();
        QCOMPARE(dialog->formError()->text(), QStringLiteral("End date cannot be after today."));
        QCOMPARE(dialog->moveOutDate().date(), today.addDays(1));
        // Gives the event loop a little time, so that a call made late would still be caught by
        // the checks below.
        QTest::qWait(20);
        QVERIFY(calls.dates.isEmpty());
        QVERIFY(!outcome->arrived);
    }

    void backKeepsTheChosenDateAndTheFailureStays()
    {
        dialogkit::DialogWindow window;
        EndCalls calls;
        // The same sentence as the dialog's own check, but here the date is valid and the text
        // comes from the callback; the recorded date below proves that the call was made.
        calls.failure = QStringLiteral("End date cannot be before the start date.");
        const QDate start(2025, 1, 10);
        EndOutcome outcome = dialogkit::collect(TenancyDetailsDialog::show(
            window.home, [&calls](QDateTime d) { return endTenancy(d, &calls); }, tenancyFrom(start), vacantUnit()));
        auto* dialog = window.top<TenancyDetailsDialog>();
        dialog->setConfirming(true);
        pickMoveOutDate(window, dialog, QDate(2025, 6, 30), start);
        // The move-out moment is midnight at the start of the picked day.
        QCOMPARE(dialog->moveOutDate(), QDateTime(QDate(2025, 6, 30), QTime(0, 0)));
        dialog->findChild<QPushButton*>(QStringLiteral("backButton"))->click();
        // Back leaves the confirm step but keeps the dialog open, and entering the step again has
        // to find 30 June and not today.
        QVERIFY(!dialog->isConfirming());
        dialog->findChild<AppButton*>(QStringLiteral("endTenancyButton"))->click();
        QCOMPARE(dialog->moveOutField()->displayText(), QStringLiteral("2025-06-30"));
        dialog->findChild<AppButton*>(QStringLiteral("confirmEndButton"))->click();
        QTRY_COMPARE(dialog->formError()->text(), calls.failure);
        QCOMPARE(calls.dates, QList<QDateTime>{QDateTime(QDate(2025, 6, 30), QTime(0, 0))});
        // After the failure the dialog stays at the confirm step and is ready for another try.
        QVERIFY(dialog->isConfirming());
        QVERIFY(!dialog->isSubmitting());
        QVERIFY(!outcome->arrived);
    }

private:
    // The opener that was set before the first test, kept for cleanup().
    NewTenantDialogOpener m_tenantDialog;
};

QTEST_MAIN(TestTenancyDialogs)
#include "test_tenancy_dialogs.moc"
