/*
 * Drives a date field with mouse clicks inside a shown window and checks the text it shows, the
 * limits its picker gets and when its callback runs. Window puts a field on the home page of an
 * 800 by 600 window, tap clicks it, and picker() gives the date dialog if that is on top. Answers
 * come back through the event loop, so the tests wait or send posted events before they compare.
 * The callbacks capture counters and lists by reference, so those locals are declared before the
 * Window and outlive it.
 */
#include "app/theme/app_theme.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/ui/app_dialog.h"
#include "platform/ui/date_picker_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "platform/ui/window_layers.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct Window {
    explicit Window(DatePickerField* field)
    {
        auto* layout = new QVBoxLayout(home);
        layout->addWidget(field);
        layers.resize(800, 600);
        layers.navigator()->setHome(home);
        layers.show();
        // A failure here returns from this constructor only; the calling test still goes on.
        QVERIFY(QTest::qWaitForWindowExposed(&layers));
    }

    WindowLayers layers;
    // Member initializers run before the constructor body, so the page exists when the layout is
    // built on it.
    Page* home = new Page;

    // Null when another kind of route is on top, which the cancel test uses as the sign that the
    // picker has closed.
    DatePickerDialog* picker() const { return qobject_cast<DatePickerDialog*>(layers.navigator()->topRoute()); }
};

// Clicks the centre of the box around the value label, found as the label's parent. It sends a
// mouse event instead of calling the field, so the enabled state counts as it does for a user.
void tap(DatePickerField* field)
{
    QWidget* box = field->findChild<QLabel*>(QStringLiteral("dateFieldValue"))->parentWidget();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
}

} // namespace

class TestDatePickerField : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); }

    void showsYearMonthDay_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("5 March 2026") << QDate(2026, 3, 5) << QStringLiteral("2026-03-05");
        QTest::newRow("31 December 1999") << QDate(1999, 12, 31) << QStringLiteral("1999-12-31");
        // The year is padded to four digits, so 987 shows as 0987.
        QTest::newRow("year below 1000") << QDate(987, 1, 2) << QStringLiteral("0987-01-02");
    }

    void showsYearMonthDay()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        DatePickerField field(QStringLiteral("Payment date"), date);
        QCOMPARE(field.displayText(), text);
        QCOMPARE(field.label(), QStringLiteral("Payment date"));
    }

    void tapOpensPickerWithDefaultLimitsAndPickGoesToTheAction()
    {
        QList<QDate> picks;
        auto* field =
            new DatePickerField(QStringLiteral("Start date"), QDate(2026, 3, 5), [&picks](QDate d) { picks << d; });
        Window w(field);
        tap(field);
        DatePickerDialog* picker = w.picker();
        QVERIFY(picker);
        // The field was given no limits, so these two dates are its defaults.
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2100, 1, 1));
        QCOMPARE(picker->selectedDate(), QDate(2026, 3, 5));

        picker->calendar()->setSelectedDate(QDate(2026, 4, 1));
        QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("datePickerOk")), Qt::LeftButton);
        QTRY_COMPARE(picks, QList<QDate>{QDate(2026, 4, 1)});
        QCOMPARE(field->displayText(), QStringLiteral("2026-03-05")); // the page sets the date
    }

    void givenLimitsReachThePicker()
    {
        auto* field = new DatePickerField(QStringLiteral("Payment date"), QDate(2026, 3, 5), {}, QDate(2026, 1, 1),
                                          QDate(2026, 3, 1));
        Window w(field);
        tap(field);
        QVERIFY(w.picker());
        QCOMPARE(w.picker()->calendar()->minimumDate(), QDate(2026, 1, 1));
        QCOMPARE(w.picker()->calendar()->maximumDate(), QDate(2026, 3, 1));
        // The field's 5 March lies after the last allowed day, so the picker starts on that limit,
        // 1 March.
        QCOMPARE(w.picker()->selectedDate(), QDate(2026, 3, 1));
    }

    void cancelChangesNothing()
    {
        int picks = 0;
        auto* field =
            new DatePickerField(QStringLiteral("Start date"), QDate(2026, 3, 5), [&picks](QDate) { ++picks; });
        Window w(field);
        tap(field);
        QVERIFY(w.picker());
        QTest::mouseClick(w.picker()->findChild<QWidget*>(QStringLiteral("datePickerCancel")), Qt::LeftButton);
        QTRY_VERIFY(!w.picker());
        QCoreApplication::sendPostedEvents(); // the picker's answer reaches the field
        QCOMPARE(picks, 0);
    }

    void disabledTapDoesNothing()
    {
        auto* field = new DatePickerField(QStringLiteral("Start date"), QDate(2026, 3, 5));
        Window w(field);
        field->setEnabled(false);
        tap(field);
        // The home page is the one route, so no picker was pushed.
        QCOMPARE(w.layers.navigator()->routeCount(), 1);
    }

    void pickArrivingAfterItsDialogClosedIsDropped()
    {
        int picks = 0;
        // Window needs a field for its home page; the one under test sits in the dialog below.
        Window w(new DatePickerField(QStringLiteral("unused"), QDate(2026, 3, 5)));
        auto dialog = std::make_unique<AppDialog>(QStringLiteral("Record payment"));
        auto* field =
            new DatePickerField(QStringLiteral("Payment date"), QDate(2026, 3, 5), [&picks](QDate) { ++picks; });
        dialog->contentLayout()->addWidget(field);
        // Ownership moves to the navigator on the next line. The QPointer turns null once the
        // dialog is deleted, which the wait below relies on.
        QPointer<AppDialog> raw = dialog.get();
        w.layers.navigator()->showDialog<bool>(std::move(dialog));
        tap(field);
        QPointer<DatePickerDialog> picker = w.picker();
        QVERIFY(picker);
        // the dialog under the picker closes, then the user picks
        raw->dismiss();
        QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("datePickerOk")), Qt::LeftButton);
        QTRY_VERIFY(!raw && !picker);
        QCoreApplication::sendPostedEvents(); // the picker's answer reaches the field
        QCOMPARE(picks, 0);
    }
};

QTEST_MAIN(TestDatePickerField)
#include "test_date_picker_field.moc"
