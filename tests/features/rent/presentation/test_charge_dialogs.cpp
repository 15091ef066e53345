#include "app/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "core/widgets/spinner.h"
#include "features/rent/presentation/add_other_charge_dialog.h"
#include "features/rent/presentation/add_rent_charge_dialog.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"
#include "platform/ui/date_picker_dialog.h"
#include "production/repositories/other_charge_failure.h"
#include "production/repositories/rent_charge_failure.h"
#include "support/dialog_test_kit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <stdexcept>

using namespace dialogkit;

namespace {

void retype(AppTextField* field, const QString& text)
{
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

QWidget* cancelOf(QWidget* dialog)
{
    return dialog->findChild<QWidget*>(QStringLiteral("cancelButton"));
}

RentCharge storedRent(qint64 amount, QDate due)
{
    RentCharge charge;
    charge.id = QStringLiteral("rent-9");
    charge.amountMinorUnits = amount;
    charge.dueDate = due;
    return charge;
}

OtherCharge storedOther(const QString& description)
{
    OtherCharge charge;
    charge.id = QStringLiteral("other-9");
    charge.description = description;
    return charge;
}

struct RentRecorder {
    ScriptedAnswer<RentCharge> answer;
    QList<NewRentCharge> calls;
    AddRentChargeDialog::Submit callback()
    {
        return [this](NewRentCharge charge) {
            calls.append(charge);
            return answer.next();
        };
    }
};

struct OtherRecorder {
    ScriptedAnswer<OtherCharge> answer;
    QList<NewOtherCharge> calls;
    AddOtherChargeDialog::Submit callback()
    {
        return [this](NewOtherCharge charge) {
            calls.append(charge);
            return answer.next();
        };
    }
};

} // namespace

class TestChargeDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        Spinner::setAnimationsEnabled(false);
    }

    void rentChargeStartsFromTheAgreedRentAndTheFirstOfTheMonth_data()
    {
        QTest::addColumn<qint64>("defaultPaise");
        QTest::addColumn<QString>("text");
        QTest::newRow("agreed rent of 15,000 rupees") << qint64(1500000) << QStringLiteral("15000.0");
        QTest::newRow("no agreed rent") << qint64(0) << QStringLiteral("0.0");
    }

    void rentChargeStartsFromTheAgreedRentAndTheFirstOfTheMonth()
    {
        QFETCH(qint64, defaultPaise);
        QFETCH(QString, text);
        DialogWindow w;
        RentRecorder recorder;
        recorder.answer.succeedWith(storedRent(defaultPaise, Clock::today()));
        auto outcome = collect(AddRentChargeDialog::show(w.home, defaultPaise, recorder.callback()));
        QPointer<AddRentChargeDialog> dialog = w.top<AddRentChargeDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Add rent charge"));
        QCOMPARE(dialog->amountField()->hint(), QStringLiteral("Amount (₹)"));
        QCOMPARE(dialog->amountField()->text(), text);
        const QDate today = Clock::today();
        QCOMPARE(dialog->dueDateField()->label(), QStringLiteral("Due date"));
        QCOMPARE(dialog->dueDate(), QDate(today.year(), today.month(), 1));
        QCOMPARE(dialog->dueDateField()->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(dialog->dueDateField()->lastDate(), QDate(2100, 1, 1));

        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        if (defaultPaise == 0) {
            // 0.0 fails until it is changed
            QCOMPARE(dialog->amountField()->errorText(), QStringLiteral("Enter a valid amount"));
            QVERIFY(recorder.calls.isEmpty());
            retype(dialog->amountField(), QStringLiteral("8000"));
            QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
            QTRY_VERIFY(outcome->arrived);
            QCOMPARE(recorder.calls.first().amountMinorUnits, qint64(800000));
        } else {
            QTRY_VERIFY(outcome->arrived);
            QCOMPARE(recorder.calls.size(), 1);
            QCOMPARE(recorder.calls.first().amountMinorUnits, defaultPaise);
        }
        QCOMPARE(recorder.calls.first().dueDate, QDate(today.year(), today.month(), 1));
        QVERIFY(outcome->value.has_value());
        QCOMPARE(outcome->value->id, QStringLiteral("rent-9"));
    }

    void rentChargeRefusesAmountsThatAreNotAboveZero_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("negative") << QStringLiteral("-100");
        QTest::newRow("letters") << QStringLiteral("ten");
        QTest::newRow("infinite") << QStringLiteral("infinity");
    }

    void rentChargeRefusesAmountsThatAreNotAboveZero()
    {
        QFETCH(QString, typed);
        DialogWindow w;
        RentRecorder recorder;
        auto outcome = collect(AddRentChargeDialog::show(w.home, 1500000, recorder.callback()));
        auto* dialog = w.top<AddRentChargeDialog>();
        retype(dialog->amountField(), typed);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->amountField()->errorText(), QStringLiteral("Enter a valid amount"));
        QVERIFY(recorder.calls.isEmpty());
        QVERIFY(dialog->isShown());
    }

    void rentChargeTakesAPickedDueDateAndRoundsThePaise()
    {
        DialogWindow w;
        RentRecorder recorder;
        auto outcome = collect(AddRentChargeDialog::show(w.home, 0, recorder.callback()));
        auto* dialog = w.top<AddRentChargeDialog>();
        dialog->dueDateField()->openPicker();
        auto* picker = w.top<DatePickerDialog>();
        QVERIFY(picker);
        picker->calendar()->setSelectedDate(QDate(2025, 2, 10));
        QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("datePickerOk")), Qt::LeftButton);
        QTRY_COMPARE(dialog->dueDate(), QDate(2025, 2, 10));
        retype(dialog->amountField(), QStringLiteral("7.255"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(outcome->arrived);
        QCOMPARE(recorder.calls.first().dueDate, QDate(2025, 2, 10));
        QCOMPARE(recorder.calls.first().amountMinorUnits, qint64(726));
    }

    void rentChargeFailureStaysInTheDialog_data()
    {
        QTest::addColumn<bool>("ownFailure");
        QTest::addColumn<QString>("message");
        QTest::newRow("rent charge failure") << true << QStringLiteral("A rent charge for that date already exists.");
        QTest::newRow("other error") << false
                                     << QStringLiteral("Something went wrong saving this charge. Please try again.");
    }

    void rentChargeFailureStaysInTheDialog()
    {
        QFETCH(bool, ownFailure);
        QFETCH(QString, message);
        DialogWindow w;
        RentRecorder recorder;
        if (ownFailure) {
            recorder.answer.failWith(RentChargeFailure(message));
        } else {
            recorder.answer.failWith(std::runtime_error("socket closed"));
        }
        recorder.answer.hold();
        auto outcome = collect(AddRentChargeDialog::show(w.home, 1500000, recorder.callback()));
        auto* dialog = w.top<AddRentChargeDialog>();
        retype(dialog->amountField(), QStringLiteral("12000"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(dialog->submitButton()->isBusy());
        QVERIFY(!dialog->amountField()->isEnabled());
        QVERIFY(!dialog->dueDateField()->isEnabled());
        QVERIFY(!cancelOf(dialog)->isEnabled());
        dialog->submit();
        QCOMPARE(recorder.answer.calls(), 1);

        recorder.answer.release();
        QTRY_COMPARE(dialog->formError()->message(), message);
        QVERIFY(!dialog->formError()->isHidden());
        QVERIFY(dialog->isShown());
        QVERIFY(!outcome->arrived);
        QVERIFY(!dialog->submitButton()->isBusy());
        QVERIFY(dialog->amountField()->isEnabled());
        QVERIFY(cancelOf(dialog)->isEnabled());
        QCOMPARE(dialog->amountField()->text(), QStringLiteral("12000"));

        QTest::mouseClick(cancelOf(dialog), Qt::LeftButton);
        QTRY_VERIFY(outcome->arrived);
        QCOMPARE(outcome->value.has_value(), false);
    }

    void otherChargeChecksBothFieldsAtOnce_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("descriptionError");
        QTest::addColumn<QString>("amountError");
        QTest::newRow("both empty") << QString() << QString() << QStringLiteral("Enter a description")
                                    << QStringLiteral("Enter a valid amount");
        QTest::newRow("spaces only") << QStringLiteral("   ") << QStringLiteral("250")
                                     << QStringLiteral("Enter a description") << QString();
        QTest::newRow("zero amount") << QStringLiteral("Paint") << QStringLiteral("0") << QString()
                                     << QStringLiteral("Enter a valid amount");
    }

    void otherChargeChecksBothFieldsAtOnce()
    {
        QFETCH(QString, description);
        QFETCH(QString, amount);
        QFETCH(QString, descriptionError);
        QFETCH(QString, amountError);
        DialogWindow w;
        OtherRecorder recorder;
        auto outcome = collect(AddOtherChargeDialog::show(w.home, recorder.callback()));
        auto* dialog = w.top<AddOtherChargeDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Add other charge"));
        QCOMPARE(dialog->descriptionField()->hint(), QStringLiteral("Description (e.g. Broken window pane)"));
        QCOMPARE(dialog->amountField()->hint(), QStringLiteral("Amount (₹)"));
        QCOMPARE(dialog->chargeDateField()->label(), QStringLiteral("Charge date"));
        QTest::keyClicks(dialog->descriptionField()->lineEdit(), description);
        QTest::keyClicks(dialog->amountField()->lineEdit(), amount);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->descriptionField()->errorText(), descriptionError);
        QCOMPARE(dialog->amountField()->errorText(), amountError);
        QVERIFY(recorder.calls.isEmpty());
        QVERIFY(dialog->isShown());
    }

    void otherChargeSendsTheTrimmedDescriptionAndTheHeldDate()
    {
        DialogWindow w;
        OtherRecorder recorder;
        recorder.answer.succeedWith(storedOther(QStringLiteral("Broken window pane")));
        const QDateTime before = Clock::now().addSecs(-1);
        auto outcome = collect(AddOtherChargeDialog::show(w.home, recorder.callback()));
        auto* dialog = w.top<AddOtherChargeDialog>();
        QVERIFY(dialog->chargeDate() >= before);
        QCOMPARE(dialog->chargeDateField()->date(), dialog->chargeDate().date());
        const QDateTime opened = dialog->chargeDate();
        QTest::keyClicks(dialog->descriptionField()->lineEdit(), QStringLiteral("  Broken window pane "));
        QTest::keyClicks(dialog->amountField()->lineEdit(), QStringLiteral("1.005"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(outcome->arrived);
        QCOMPARE(recorder.calls.size(), 1);
        QCOMPARE(recorder.calls.first().description, QStringLiteral("Broken window pane"));
        QCOMPARE(recorder.calls.first().amountMinorUnits, qint64(100));
        // the moment the dialog opened, time of day included
        QCOMPARE(recorder.calls.first().chargeDate, opened);
        QVERIFY(outcome->value.has_value());
        QCOMPARE(outcome->value->id, QStringLiteral("other-9"));
    }

    void otherChargePickedDateIsLocalMidnight()
    {
        DialogWindow w;
        OtherRecorder recorder;
        auto outcome = collect(AddOtherChargeDialog::show(w.home, recorder.callback()));
        auto* dialog = w.top<AddOtherChargeDialog>();
        dialog->chargeDateField()->openPicker();
        auto* picker = w.top<DatePickerDialog>();
        QVERIFY(picker);
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2100, 1, 1));
        picker->calendar()->setSelectedDate(QDate(2026, 1, 20));
        QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("datePickerOk")), Qt::LeftButton);
        QTRY_COMPARE(dialog->chargeDate(), QDateTime(QDate(2026, 1, 20), QTime(0, 0)));
        QCOMPARE(dialog->chargeDateField()->date(), QDate(2026, 1, 20));
    }

    void otherChargeFailureStaysInTheDialog_data()
    {
        QTest::addColumn<bool>("ownFailure");
        QTest::addColumn<QString>("message");
        QTest::newRow("other charge failure")
            << true << QStringLiteral("You don't have permission to do that in this workspace.");
        QTest::newRow("other error") << false
                                     << QStringLiteral("Something went wrong saving this charge. Please try again.");
    }

    void otherChargeFailureStaysInTheDialog()
    {
        QFETCH(bool, ownFailure);
        QFETCH(QString, message);
        DialogWindow w;
        OtherRecorder recorder;
        if (ownFailure) {
            recorder.answer.failWith(OtherChargeFailure(message));
        } else {
            recorder.answer.failWith(RentChargeFailure(QStringLiteral("a failure of another repository")));
        }
        recorder.answer.hold();
        auto outcome = collect(AddOtherChargeDialog::show(w.home, recorder.callback()));
        auto* dialog = w.top<AddOtherChargeDialog>();
        QTest::keyClicks(dialog->descriptionField()->lineEdit(), QStringLiteral("Cleaning"));
        QTest::keyClicks(dialog->amountField()->lineEdit(), QStringLiteral("300"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(!dialog->descriptionField()->isEnabled());
        QVERIFY(!dialog->amountField()->isEnabled());
        QVERIFY(!dialog->chargeDateField()->isEnabled());
        QVERIFY(dialog->submitButton()->isBusy());
        recorder.answer.release();
        QTRY_COMPARE(dialog->formError()->message(), message);
        QVERIFY(dialog->isShown());
        QVERIFY(!outcome->arrived);
        QVERIFY(dialog->descriptionField()->isEnabled());
        QCOMPARE(dialog->descriptionField()->text(), QStringLiteral("Cleaning"));
        QCOMPARE(dialog->amountField()->text(), QStringLiteral("300"));
    }
};

QTEST_MAIN(TestChargeDialogs)
#include "test_charge_dialogs.moc"
