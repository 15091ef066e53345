/*
 * Drives the payment dialog and the success sheet the way a user would, with key strokes and mouse
 * clicks, and checks what each shows and what it hands back. A test builds its own window; for the
 * dialog it also makes a recorder, which stands in for the caller's submit callback, keeps every
 * submission and answers as scripted. Typed text goes into the amount field, the preview is read
 * back from the child widgets, and a submit passes amount, method, note, date, allocations and key
 * to the recorder. The final result arrives later through the event loop, so tests wait for the
 * outcome before they read its value. Amounts are held in paise, so ₹1 is 100.
 */
#include "app/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "core/widgets/segmented_control.h"
#include "core/widgets/spinner.h"
#include "features/rent/presentation/payment_success_sheet.h"
#include "features/rent/presentation/record_payment_dialog.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"
#include "platform/ui/date_picker_dialog.h"
#include "production/repositories/payment_allocation_failure.h"
#include "production/repositories/payment_failure.h"
#include "support/dialog_test_kit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <stdexcept>

using namespace dialogkit;

// QTest keeps the values of a data column in QVariants, so this optional has to be a known
// metatype before a column of it can be added. The macro has to stand at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<PaymentSuccessAction>)

namespace {

using Allocations = QList<QPair<QString, qint64>>;

// Builds a charge dated at midnight of the given day. Without a creation time it counts as created
// at 09:00 that day, so two charges of one date tie on creation as well unless the test passes
// times of its own.
OutstandingChargeItem item(const QString& id, OutstandingChargeKind kind, const QString& label, QDate date,
                           qint64 outstanding, QDateTime createdAt = {})
{
    OutstandingChargeItem it;
    it.kind = kind;
    it.chargeRefId = id;
    it.label = label;
    it.date = QDateTime(date, QTime(0, 0));
    it.createdAt = createdAt.isValid() ? createdAt : QDateTime(date, QTime(9, 0));
    it.outstandingMinorUnits = outstanding;
    return it;
}

// A rent of ₹3,000 due on 1 March and a late fee of ₹500 created on 5 March, given newest first.
QList<OutstandingChargeItem> rentAndLateFee()
{
    // The fee comes before the rent on purpose: a dialog that kept the order it was given would
    // fill the fee first and fail the preview tests. Together the two owe 350000 paise.
    return {
        item(QStringLiteral("fee-1"), OutstandingChargeKind::lateFee, QStringLiteral("Late fee"), QDate(2025, 3, 5),
             50000),
        item(QStringLiteral("rent-1"), OutstandingChargeKind::rent, QStringLiteral("Rent"), QDate(2025, 3, 1), 300000)};
}

// The submit callback of the opener: records what it was given and answers as scripted.
struct Recorder {
    // Answers with success unless a test scripts a failure before the dialog submits.
    ScriptedAnswer<bool> answer{true};
    QList<RecordPaymentSubmission> submissions;

    RecordPaymentDialog::Submit callback()
    {
        // The submission is stored before the answer is drawn, so an attempt that fails is
        // recorded too and can be compared with its retry. The lambda captures this, so the
        // recorder must stay alive and in place for as long as the dialog may call back.
        return [this](RecordPaymentSubmission submission) {
            submissions.append(submission);
            return answer.nextIgnoringValue();
        };
    }
};

// Pairs the dialog with its pending result. The QPointer turns null once the dialog is deleted,
// while the shared outcome can still be read after that.
struct Opened {
    QPointer<RecordPaymentDialog> dialog;
    std::shared_ptr<Outcome<bool>> outcome;
};

// Shows the dialog and only then asks the window for its topmost one, since before show() there is
// nothing to find. The pointer is not checked here.
Opened open(DialogWindow& w, Recorder& recorder, QList<OutstandingChargeItem> items)
{
    Opened opened;
    opened.outcome = collect(RecordPaymentDialog::show(w.home, recorder.callback(), std::move(items)));
    opened.dialog = w.top<RecordPaymentDialog>();
    return opened;
}

// Clears the field first, because key clicks add to the text already there. The keys arrive one by
// one, so the dialog sees each intermediate amount: "3200" passes through 3, 32 and 320. With an
// empty text nothing is typed and the field just ends up empty.
void typeAmount(RecordPaymentDialog* dialog, const QString& text)
{
    dialog->amountField()->lineEdit()->clear();
    QTest::keyClicks(dialog->amountField()->lineEdit(), text);
}

// Goes through the real button, unlike a direct call of submit(), which does not depend on the
// button's state.
void pressSubmit(RecordPaymentDialog* dialog)
{
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
}

// Turns each preview row into "label = amount", in the order of the child widgets, so comparing
// the list checks the order of filling as well as the sums. The name match is exact, so the labels
// inside a row are not taken for rows. Each row must hold both labels, as they are dereferenced
// directly.
QStringList previewTexts(const RecordPaymentDialog* dialog)
{
    QStringList lines;
    const QList<QWidget*> rows = dialog->previewSection()->findChildren<QWidget*>(QStringLiteral("previewLine"));
    for (const QWidget* row : rows) {
        lines << row->findChild<QLabel*>(QStringLiteral("previewLineLabel"))->text() + QStringLiteral(" = ") +
                     row->findChild<QLabel*>(QStringLiteral("previewLineAmount"))->text();
    }
    return lines;
}

// Gives an empty string when the label does not exist, so an expected empty text means that no
// remainder is announced.
QString unallocatedText(const RecordPaymentDialog* dialog)
{
    const auto* label = dialog->previewSection()->findChild<QLabel*>(QStringLiteral("unallocatedText"));
    return label ? label->text() : QString();
}

} // namespace

// QTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row and builds a new window every time.
class TestRecordPaymentDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so the theme and the switched-off spinner animations hold
    // for every dialog opened later.
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        Spinner::setAnimationsEnabled(false);
    }

    void opensWithItsFieldsAndMethods()
    {
        DialogWindow w;
        Recorder recorder;
        // Together with the later reading of the clock this brackets the moment of opening. The
        // second taken off lets a payment date cut to whole seconds still pass.
        const QDateTime before = Clock::now().addSecs(-1);
        Opened opened = open(w, recorder, {});
        QVERIFY(opened.dialog);
        QCOMPARE(opened.dialog->title(), QStringLiteral("Record payment"));
        QCOMPARE(opened.dialog->amountField()->hint(), QStringLiteral("Amount (₹)"));
        QCOMPARE(opened.dialog->noteField()->hint(), QStringLiteral("Reference/note (optional)"));
        QCOMPARE(opened.dialog->dateField()->label(), QStringLiteral("Payment date"));
        const SegmentedControl* methods = opened.dialog->methodControl();
        // Other tests click segments by index, so this order matters to them: 0 is UPI, 1 is Bank
        // and 2 is Cash.
        QCOMPARE(methods->count(), 3);
        QCOMPARE(methods->segment(0)->text(), QStringLiteral("UPI"));
        QCOMPARE(methods->segment(1)->text(), QStringLiteral("Bank"));
        QCOMPARE(methods->segment(2)->text(), QStringLiteral("Cash"));
        QCOMPARE(methods->selectedIndex(), 0);
        QCOMPARE(opened.dialog->method(), PaymentMethod::upi);
        // the payment date is the moment the dialog opened
        QVERIFY(opened.dialog->paymentDate() >= before);
        QVERIFY(opened.dialog->paymentDate() <= Clock::now());
        QVERIFY(opened.dialog->formError()->isHidden());
        QVERIFY(opened.dialog->previewSection()->isHidden());
    }

    // Each row pairs a text with the error it must give. Text that is no positive amount gets the
    // general message, while a readable amount above the upper bound gets the one that names the
    // bound.
    void invalidAmountIsRefusedWithoutCallingBack_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        const QString invalid = QStringLiteral("Enter a valid amount");
        // The bound is ten thousand million rupees, written with Indian digit grouping; in paise
        // it is 1000000000000.
        const QString tooLarge = QStringLiteral("Enter an amount of at most ₹10,00,00,00,000.00.");
        QTest::newRow("empty") << QString() << invalid;
        QTest::newRow("spaces") << QStringLiteral("   ") << invalid;
        QTest::newRow("zero") << QStringLiteral("0") << invalid;
        QTest::newRow("negative") << QStringLiteral("-5") << invalid;
        QTest::newRow("not a number") << QStringLiteral("abc") << invalid;
        QTest::newRow("commas out of place") << QStringLiteral("1,0,0") << invalid;
        QTest::newRow("a trailing comma") << QStringLiteral("1,000,") << invalid;
        QTest::newRow("infinity") << QStringLiteral("inf") << invalid;
        QTest::newRow("not-a-number") << QStringLiteral("nan") << invalid;
        // 1e400 is beyond the range of a double and so counts as no number at all. 1e300 in the
        // next row is a valid double, but far above the bound, and gets the other message.
        QTest::newRow("overflowing") << QStringLiteral("1e400") << invalid;
        QTest::newRow("beyond paise") << QStringLiteral("1e300") << tooLarge;
        // One paisa over: 1000000000001 against a bound of 1000000000000.
        QTest::newRow("a paisa beyond the bound") << QStringLiteral("10000000000.01") << tooLarge;
    }

    // Checks the refusal before and after the submit, then corrects the amount in the same dialog
    // and submits it, which shows that a refused attempt leaves the dialog usable.
    void invalidAmountIsRefusedWithoutCallingBack()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        DialogWindow w;
        Recorder recorder;
        Opened opened = open(w, recorder, rentAndLateFee());
        typeAmount(opened.dialog, typed);
        // Charges are open here, so the empty preview is due to the amount alone. The remainder is
        // zero as well, since there is no amount to be left over.
        QVERIFY(opened.dialog->allocationPreview().isEmpty());
        QVERIFY(opened.dialog->previewSection()->isHidden());
        QCOMPARE(opened.dialog->unallocatedRemainderMinorUnits(), 0);
        pressSubmit(opened.dialog);
        QCOMPARE(opened.dialog->amountField()->errorText(), error);
        QCOMPARE(recorder.answer.calls(), 0);
        QVERIFY(opened.dialog->isShown());
        QVERIFY(!opened.dialog->isSubmitting());

        // the error stays while the amount is still no amount, and goes as soon as it is one
        opened.dialog->amountField()->setText(QStringLiteral("1,2"));
        // For the rows that began with the too-large message this also shows that the error is
        // worked out anew on a change, because "1,2" calls for the general one.
        QCOMPARE(opened.dialog->amountField()->errorText(), QStringLiteral("Enter a valid amount"));
        typeAmount(opened.dialog, QStringLiteral("12000"));
        QCOMPARE(opened.dialog->amountField()->errorText(), QString());
        QVERIFY(!opened.dialog->previewSection()->isHidden());
        // The callback had not been called up to this point; ₹10 is the first amount that gets
        // through to it.
        typeAmount(opened.dialog, QStringLiteral("10"));
        pressSubmit(opened.dialog);
        QCOMPARE(opened.dialog->amountField()->errorText(), QString());
        QTRY_VERIFY(opened.outcome->arrived);
        QCOMPARE(opened.outcome->value, std::optional<bool>(true));
    }

    // The expected values follow from multiplying a double by 100 and rounding. 0.125 gives
    // exactly 12.5 and becomes 13. 1.005 has no exact double and its product falls just under
    // 100.5, so it becomes 100, where decimal arithmetic would give 101.
    void typedRupeesBecomePaiseHalfAwayFromZero_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("paise");
        QTest::newRow("0.125") << QStringLiteral("0.125") << qint64(13);
        QTest::newRow("7.255") << QStringLiteral("7.255") << qint64(726);
        QTest::newRow("1.005") << QStringLiteral("1.005") << qint64(100);
        QTest::newRow("padded whole") << QStringLiteral(" 3200 ") << qint64(320000);
    }

    // Opens without charges and touches only the amount, so the submission also shows the
    // defaults: UPI as the method and no note.
    void typedRupeesBecomePaiseHalfAwayFromZero()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, paise);
        DialogWindow w;
        Recorder recorder;
        Opened opened = open(w, recorder, {});
        typeAmount(opened.dialog, typed);
        pressSubmit(opened.dialog);
        QTRY_VERIFY(opened.outcome->arrived);
        QCOMPARE(opened.outcome->value, std::optional<bool>(true));
        QCOMPARE(recorder.submissions.size(), 1);
        const RecordPaymentSubmission& s = recorder.submissions.first();
        QCOMPARE(s.amountMinorUnits, paise);
        QCOMPARE(s.method, PaymentMethod::upi);
        QCOMPARE(s.referenceNote, std::nullopt);
        // no open charges: no allocation at all
        QVERIFY(s.allocationsByChargeId.isEmpty());
    }

    // Every row is run against a rent of 300000 paise and a late fee of 50000. The last column is
    // empty when nothing is left over. For 3200 the rent takes 300000 of the 320000 paise and the
    // fee gets the remaining 20000.
    void previewFillsTheOldestChargesFirst_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Allocations>("allocations");
        QTest::addColumn<QString>("unallocated");
        // Amounts with their paise, as the success sheet shows the payment.
        QTest::newRow("part of the late fee")
            << QStringLiteral("3200")
            << QStringList{QStringLiteral("Rent · 1 Mar 2025 = ₹3,000.00"),
                           QStringLiteral("Late fee · 5 Mar 2025 = ₹200.00")}
            << Allocations{{QStringLiteral("rent-1"), 300000}, {QStringLiteral("fee-1"), 20000}} << QString();
        // 400075 paise less the 350000 owed leaves 50075, which is shown as ₹500.75 and appears in
        // no allocation.
        QTest::newRow("more than is owed")
            << QStringLiteral("4000.75")
            << QStringList{QStringLiteral("Rent · 1 Mar 2025 = ₹3,000.00"),
                           QStringLiteral("Late fee · 5 Mar 2025 = ₹500.00")}
            << Allocations{{QStringLiteral("rent-1"), 300000}, {QStringLiteral("fee-1"), 50000}}
            << QStringLiteral("₹500.75 will remain unallocated.");
        // The rent uses up the whole 200050 paise. The fee then has no line and no allocation,
        // rather than one of zero.
        QTest::newRow("part of the rent")
            << QStringLiteral("2000.50") << QStringList{QStringLiteral("Rent · 1 Mar 2025 = ₹2,000.50")}
            << Allocations{{QStringLiteral("rent-1"), 200050}} << QString();
        QTest::newRow("paise under a rupee's half")
            << QStringLiteral("12.50") << QStringList{QStringLiteral("Rent · 1 Mar 2025 = ₹12.50")}
            << Allocations{{QStringLiteral("rent-1"), 1250}} << QString();
        // Grouping commas in their proper places are accepted, so an amount copied from the
        // program's own display can be entered again.
        QTest::newRow("as the program writes it")
            << QStringLiteral("3,200.00")
            << QStringList{QStringLiteral("Rent · 1 Mar 2025 = ₹3,000.00"),
                           QStringLiteral("Late fee · 5 Mar 2025 = ₹200.00")}
            << Allocations{{QStringLiteral("rent-1"), 300000}, {QStringLiteral("fee-1"), 20000}} << QString();
        // The boundary between the cases: both charges are filled, nothing is left, and so no
        // remainder text may appear.
        QTest::newRow("exactly what is owed")
            << QStringLiteral("3500")
            << QStringList{QStringLiteral("Rent · 1 Mar 2025 = ₹3,000.00"),
                           QStringLiteral("Late fee · 5 Mar 2025 = ₹500.00")}
            << Allocations{{QStringLiteral("rent-1"), 300000}, {QStringLiteral("fee-1"), 50000}} << QString();
    }

    // Compares the preview on screen with the allocations submitted for the same text, so the two
    // cannot drift apart unnoticed. Allocations is a list of pairs, so their order counts too.
    void previewFillsTheOldestChargesFirst()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, lines);
        QFETCH(Allocations, allocations);
        QFETCH(QString, unallocated);
        DialogWindow w;
        Recorder recorder;
        Opened opened = open(w, recorder, rentAndLateFee());
        typeAmount(opened.dialog, typed);
        QVERIFY(!opened.dialog->previewSection()->isHidden());
        // QVERIFY leaves the test when the caption is missing, which keeps the next line from
        // dereferencing null.
        QVERIFY(opened.dialog->previewSection()->findChild<QLabel*>(QStringLiteral("previewCaption")));
        QCOMPARE(opened.dialog->previewSection()->findChild<QLabel*>(QStringLiteral("previewCaption"))->text(),
                 QStringLiteral("Will be applied to"));
        QCOMPARE(previewTexts(opened.dialog), lines);
        QCOMPARE(unallocatedText(opened.dialog), unallocated);
        // the amount field keeps its focus and text while the preview follows the typing
        QCOMPARE(opened.dialog->amountField()->text(), typed);

        pressSubmit(opened.dialog);
        QTRY_VERIFY(opened.outcome->arrived);
        // first() needs a list that is not empty, which the wait for a result above makes sure of.
        QCOMPARE(recorder.submissions.first().allocationsByChargeId, allocations);
    }

    // With equal dates the earlier creation time goes first, and with equal times the smaller id.
    // The charges are passed in exactly the reverse of the expected order. ₹25 is 2500 paise: 1000
    // for a-early, 1000 for b-early and the last 500 for c-late.
    void chargesOfOneDateAreFilledByCreationThenId()
    {
        DialogWindow w;
        Recorder recorder;
        const QDate day(2025, 4, 1);
        const QDateTime early(day, QTime(8, 0));
        const QDateTime late(day, QTime(18, 0));
        Opened opened = open(
            w, recorder,
            {item(QStringLiteral("c-late"), OutstandingChargeKind::other, QStringLiteral("Repair"), day, 1000, late),
             item(QStringLiteral("b-early"), OutstandingChargeKind::utility, QStringLiteral("Water"), day, 1000, early),
             item(QStringLiteral("a-early"), OutstandingChargeKind::utility, QStringLiteral("Electricity"), day, 1000,
                  early)});
        typeAmount(opened.dialog, QStringLiteral("25"));
        QCOMPARE(opened.dialog->allocationPreview(), (Allocations{{QStringLiteral("a-early"), 1000},
                                                                  {QStringLiteral("b-early"), 1000},
                                                                  {QStringLiteral("c-late"), 500}}));
    }

    // The whole amount counts as unallocated, 150000 paise, yet no remainder text is shown,
    // because the section stays hidden when there are no charges to apply it to.
    void withoutOpenChargesThereIsNoPreview()
    {
        DialogWindow w;
        Recorder recorder;
        Opened opened = open(w, recorder, {});
        typeAmount(opened.dialog, QStringLiteral("1500"));
        QVERIFY(opened.dialog->allocationPreview().isEmpty());
        QCOMPARE(opened.dialog->unallocatedRemainderMinorUnits(), 150000);
        QVERIFY(opened.dialog->previewSection()->isHidden());
        QVERIFY(previewTexts(opened.dialog).isEmpty());
        QCOMPARE(unallocatedText(opened.dialog), QString());
    }

    // Changes every field other than the amount from its default and follows the values into the
    // submission.
    void methodNoteAndPickedDateReachTheCallback()
    {
        DialogWindow w;
        Recorder recorder;
        Opened opened = open(w, recorder, rentAndLateFee());
        typeAmount(opened.dialog, QStringLiteral("100"));
        // Cash is chosen first and then Bank, so the submission must carry the later choice and
        // not the first one.
        QTest::mouseClick(opened.dialog->methodControl()->segment(2), Qt::LeftButton);
        QCOMPARE(opened.dialog->method(), PaymentMethod::cash);
        QTest::mouseClick(opened.dialog->methodControl()->segment(1), Qt::LeftButton);
        QCOMPARE(opened.dialog->method(), PaymentMethod::bank);
        // The blanks around the note must be gone from the submitted value, while the one inside
        // it stays.
        QTest::keyClicks(opened.dialog->noteField()->lineEdit(), QStringLiteral("  UTR 4411  "));

        // the picker stops at today, and a picked day is taken at local midnight
        const QDate today = Clock::today();
        // The picker opens above the payment dialog, which is why asking the window for its top
        // dialog now finds the picker.
        opened.dialog->dateField()->openPicker();
        auto* picker = w.top<DatePickerDialog>();
        QVERIFY(picker);
        QCOMPARE(picker->calendar()->maximumDate(), today);
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2000, 1, 1));
        picker->calendar()->setSelectedDate(today.addDays(-3));
        QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("datePickerOk")), Qt::LeftButton);
        // Until now the payment date was the moment of opening. Picking a day replaces it, time of
        // day included, and the check waits for the picker's answer to arrive.
        QTRY_COMPARE(opened.dialog->paymentDate(), QDateTime(today.addDays(-3), QTime(0, 0)));
        QCOMPARE(opened.dialog->dateField()->date(), today.addDays(-3));

        pressSubmit(opened.dialog);
        QTRY_VERIFY(opened.outcome->arrived);
        const RecordPaymentSubmission& s = recorder.submissions.first();
        QCOMPARE(s.method, PaymentMethod::bank);
        QCOMPARE(s.referenceNote, std::optional<QString>(QStringLiteral("UTR 4411")));
        QCOMPARE(s.paidAt, QDateTime(today.addDays(-3), QTime(0, 0)));
        // ₹100 does not even fill the rent, so the late fee has no entry.
        QCOMPARE(s.allocationsByChargeId, (Allocations{{QStringLiteral("rent-1"), 10000}}));
    }

    // A note of blanks only is trimmed to nothing and must arrive as no value, not as an empty
    // string.
    void blankNoteIsSentAsNone()
    {
        DialogWindow w;
        Recorder recorder;
        Opened opened = open(w, recorder, {});
        typeAmount(opened.dialog, QStringLiteral("100"));
        QTest::keyClicks(opened.dialog->noteField()->lineEdit(), QStringLiteral("    "));
        pressSubmit(opened.dialog);
        QTRY_VERIFY(opened.outcome->arrived);
        QCOMPARE(recorder.submissions.first().referenceNote, std::nullopt);
    }

    // The number picks the exception thrown in the test body. The two payment exceptions carry a
    // message meant for the user, which must be shown unchanged; any other error gets a general
    // sentence, so that "raw back-end words" never reaches the screen.
    void failingCallbackKeepsTheDialogAsItWas_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("payment failure") << 0 << QStringLiteral("That payment would overpay a charge.");
        QTest::newRow("allocation failure") << 1 << QStringLiteral("Could not allocate this payment.");
        QTest::newRow("any other error") << 2
                                         << QStringLiteral(
                                                "Something went wrong recording this payment. Please try again.");
    }

    // Follows one dialog through three stages: waiting for the answer, showing the failure, and
    // succeeding on a second attempt with the same values.
    void failingCallbackKeepsTheDialogAsItWas()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        DialogWindow w;
        Recorder recorder;
        if (kind == 0) {
            recorder.answer.failWith(PaymentFailure(message));
        } else if (kind == 1) {
            recorder.answer.failWith(PaymentAllocationFailure(message));
        } else {
            recorder.answer.failWith(std::runtime_error("raw back-end words"));
        }
        // Held back before the submit, so that the busy state lasts until release() and can be
        // examined. Without it the failure might arrive before the checks below.
        recorder.answer.hold();
        Opened opened = open(w, recorder, rentAndLateFee());
        typeAmount(opened.dialog, QStringLiteral("3200"));
        QTest::mouseClick(opened.dialog->methodControl()->segment(2), Qt::LeftButton);
        QTest::keyClicks(opened.dialog->noteField()->lineEdit(), QStringLiteral("cash at door"));
        pressSubmit(opened.dialog);

        // while the callback runs: busy, fields and Cancel locked, a second press ignored
        QVERIFY(opened.dialog->isSubmitting());
        QVERIFY(opened.dialog->submitButton()->isBusy());
        QVERIFY(!opened.dialog->amountField()->isEnabled());
        QVERIFY(!opened.dialog->dateField()->isEnabled());
        QVERIFY(!opened.dialog->methodControl()->isEnabled());
        QVERIFY(!opened.dialog->noteField()->isEnabled());
        QVERIFY(!opened.dialog->findChild<QWidget*>(QStringLiteral("cancelButton"))->isEnabled());
        // Calls submit() directly, past the busy button, so the dialog itself has to refuse a
        // second run while the first is pending.
        opened.dialog->submit();
        QCOMPARE(recorder.answer.calls(), 1);

        recorder.answer.release();
        // The failure is delivered through the event loop. Once its message shows, the checks that
        // follow can read the state without waiting.
        QTRY_COMPARE(opened.dialog->formError()->message(), message);
        QVERIFY(!opened.dialog->formError()->isHidden());
        QVERIFY(opened.dialog->isShown());
        // A failure does not settle the result of show(): the opener hears nothing until the
        // dialog closes.
        QVERIFY(!opened.outcome->arrived);
        QVERIFY(!opened.dialog->isSubmitting());
        QVERIFY(!opened.dialog->submitButton()->isBusy());
        QVERIFY(opened.dialog->amountField()->isEnabled());
        QVERIFY(opened.dialog->findChild<QWidget*>(QStringLiteral("cancelButton"))->isEnabled());
        // The entries must survive the failure, so that the user can try again without typing them
        // once more.
        QCOMPARE(opened.dialog->amountField()->text(), QStringLiteral("3200"));
        QCOMPARE(opened.dialog->noteField()->text(), QStringLiteral("cash at door"));
        QCOMPARE(opened.dialog->method(), PaymentMethod::cash);
        QCOMPARE(opened.dialog->methodControl()->selectedIndex(), 2);

        // it can be submitted again, and the form error goes
        recorder.answer.succeedWith(true);
        pressSubmit(opened.dialog);
        QTRY_VERIFY(opened.outcome->arrived);
        QCOMPARE(opened.outcome->value, std::optional<bool>(true));
        // Two, because the recorder keeps the failed attempt as well.
        QCOMPARE(recorder.submissions.size(), 2);
        QCOMPARE(recorder.submissions.last().method, PaymentMethod::cash);
        // The try again carries the key of the first: a payment booked although its answer was lost
        // is not booked twice.
        QVERIFY(recorder.submissions.first().paymentKey.has_value());
        QCOMPARE(recorder.submissions.last().paymentKey, recorder.submissions.first().paymentKey);
    }

    // The key lives as long as the dialog's values: a change of any field makes a new one, and a
    // new dialog has a key of its own.
    void everyChangeOfAFieldMakesANewPaymentKey()
    {
        DialogWindow w;
        Recorder recorder;
        Opened opened = open(w, recorder, rentAndLateFee());
        RecordPaymentDialog* dialog = opened.dialog;
        // Starts with the key the dialog had on opening, so the first change is already measured
        // against it.
        QStringList keys{dialog->paymentKey()};
        // Tells whether the current key differs from all those noted so far, not just from the
        // last, and then notes it. Call it once after each change: a second call without a change
        // finds the key already in the list and returns false.
        const auto changed = [&] {
            const QString key = dialog->paymentKey();
            const bool fresh = !key.isEmpty() && !keys.contains(key);
            keys.append(key);
            return fresh;
        };
        typeAmount(dialog, QStringLiteral("3200"));
        QVERIFY(changed());
        QTest::mouseClick(dialog->methodControl()->segment(1), Qt::LeftButton);
        QVERIFY(changed());
        QTest::keyClicks(dialog->noteField()->lineEdit(), QStringLiteral("NEFT"));
        QVERIFY(changed());
        dialog->dateField()->openPicker();
        auto* picker = w.top<DatePickerDialog>();
        QVERIFY(picker);
        picker->calendar()->setSelectedDate(Clock::today().addDays(-3));
        QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("datePickerOk")), Qt::LeftButton);
        // The key is compared only after the picked date has arrived, since before that there is
        // no change to see.
        QTRY_COMPARE(dialog->paymentDate().date(), Clock::today().addDays(-3));
        QVERIFY(changed());
        // Nothing changed: the same key.
        const QString key = dialog->paymentKey();
        // The key was read before this call because success closes the dialog, which must not be
        // used afterwards.
        dialog->submit();
        QTRY_VERIFY(opened.outcome->arrived);
        QCOMPARE(recorder.submissions.size(), 1);
        QCOMPARE(recorder.submissions.first().paymentKey, std::optional<QString>(key));

        Opened another = open(w, recorder, {});
        // The list holds every key noted from the first dialog, so the second one must not reuse
        // any of them.
        QVERIFY(!keys.contains(another.dialog->paymentKey()));
    }

    // Leaving by Cancel gives an empty result, distinct from the true of a recorded payment. The
    // typed amount is valid, so the untouched callback shows that Cancel submits nothing.
    void cancelClosesWithNothing()
    {
        DialogWindow w;
        Recorder recorder;
        Opened opened = open(w, recorder, rentAndLateFee());
        typeAmount(opened.dialog, QStringLiteral("100"));
        QTest::mouseClick(opened.dialog->findChild<QWidget*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(opened.outcome->arrived);
        QCOMPARE(opened.outcome->value, std::nullopt);
        QCOMPARE(recorder.answer.calls(), 0);
    }

    // 123450 paise must read ₹1,234.50, with both decimals kept.
    void successSheetShowsTheAmountWithPaise()
    {
        DialogWindow w;
        auto outcome = collect(PaymentSuccessSheet::show(w.home, 123450));
        auto* sheet = w.top<PaymentSuccessSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->message(), QStringLiteral("Payment received — ₹1,234.50"));
        QCOMPARE(sheet->viewReceiptButton()->text(), QStringLiteral("View Receipt"));
        QVERIFY(sheet->viewReceiptButton()->isFullWidth());
        QCOMPARE(sheet->doneButton()->text(), QStringLiteral("Done"));
    }

    // The number picks the way of closing in the test body. A dismissed sheet has no action, so
    // its expected value is an empty optional rather than Done.
    void successSheetClosesWithTheChosenAction_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<std::optional<PaymentSuccessAction>>("expected");
        QTest::newRow("View Receipt") << 0 << std::optional<PaymentSuccessAction>(PaymentSuccessAction::viewReceipt);
        QTest::newRow("Done") << 1 << std::optional<PaymentSuccessAction>(PaymentSuccessAction::done);
        QTest::newRow("dismissed") << 2 << std::optional<PaymentSuccessAction>();
    }

    void successSheetClosesWithTheChosenAction()
    {
        QFETCH(int, choice);
        QFETCH(std::optional<PaymentSuccessAction>, expected);
        DialogWindow w;
        auto outcome = collect(PaymentSuccessSheet::show(w.home, 500000));
        auto* sheet = w.top<PaymentSuccessSheet>();
        QVERIFY(sheet);
        if (choice == 0) {
            QTest::mouseClick(sheet->viewReceiptButton(), Qt::LeftButton);
        } else if (choice == 1) {
            QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        } else {
            // Closes the sheet without either button.
            sheet->requestDismiss();
        }
        // Waits for the closing itself, since an empty value is a proper answer for a dismissed
        // sheet and would not tell that it had closed.
        QTRY_VERIFY(outcome->arrived);
        QCOMPARE(outcome->value, expected);
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the slots of the class. The
// moc output is included after it because a Q_OBJECT class defined in a .cpp file needs its
// meta-object code compiled where the class is visible.
QTEST_MAIN(TestRecordPaymentDialog)
#include "test_record_payment_dialog.moc"
