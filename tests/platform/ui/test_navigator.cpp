#include "app/theme/app_theme.h"
#include "core/widgets/spinner.h"
#include "platform/ui/app_dialog.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/date_picker_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page.h"
#include "platform/ui/popup_menu_button.h"
#include "platform/ui/window_layers.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// What the coroutines of the test routes did after their awaits.
struct Trace {
    int stoppedAtGuard = 0;
    int resumedShown = 0;
    std::optional<int> lastResult;
    bool resultArrived = false;
};

// A page that opens something and records what came back, only while it is still shown.
class OpenerPage : public Page {
public:
    explicit OpenerPage(Trace& trace)
        : m_trace(trace)
    {
    }

    QCoro::Task<> pushChild(std::unique_ptr<Page> child)
    {
        QPointer<OpenerPage> self(this);
        Trace& trace = m_trace;
        const std::optional<int> result = co_await navigator()->push<int>(std::move(child));
        record(trace, self, result);
    }

    QCoro::Task<> openDialog(std::unique_ptr<Overlay> dialog)
    {
        QPointer<OpenerPage> self(this);
        Trace& trace = m_trace;
        const std::optional<int> result = co_await navigator()->showDialog<int>(std::move(dialog));
        record(trace, self, result);
    }

private:
    // Called right after the await, with the guard taken before it.
    static void record(Trace& trace, const QPointer<OpenerPage>& self, std::optional<int> result)
    {
        if (!self || !self->isShown()) {
            ++trace.stoppedAtGuard;
            return;
        }
        ++trace.resumedShown;
        trace.resultArrived = true;
        trace.lastResult = result;
        self->m_lastResult = result; // touches the page: freed memory would show under the sanitizer
    }

private:
    Trace& m_trace;
    std::optional<int> m_lastResult;
};

// A dialog that opens the date picker and records the pick while still shown.
class PickingDialog : public AppDialog {
public:
    explicit PickingDialog(Trace& trace)
        : AppDialog(QStringLiteral("Pick"))
        , m_trace(trace)
    {
        addCancelAction();
    }

    QCoro::Task<> pick()
    {
        QPointer<PickingDialog> self(this);
        const std::optional<QDate> date = co_await navigator()->showDatePicker(QDate(2026, 3, 5));
        if (!self || !self->isShown()) {
            ++m_trace.stoppedAtGuard;
            co_return;
        }
        ++m_trace.resumedShown;
        m_picked = date;
    }

private:
    Trace& m_trace;
    std::optional<QDate> m_picked;
};

// A dialog whose submit waits for a callback the test completes.
class SubmittingDialog : public AppDialog {
public:
    explicit SubmittingDialog(Completer<int> callbackResult)
        : AppDialog(QStringLiteral("Save"))
        , m_callbackResult(std::move(callbackResult))
    {
        addCancelAction();
        m_save = addSubmitAction(QStringLiteral("Save"), [this] { submit(); });
    }

    QCoro::Task<> submit()
    {
        if (isSubmitting()) {
            co_return;
        }
        ++calls;
        setSubmitting(true);
        QPointer<SubmittingDialog> self(this);
        const std::optional<int> saved = co_await m_callbackResult;
        if (!self || !self->isShown()) {
            co_return;
        }
        if (saved) {
            closeWith(*saved);
            co_return;
        }
        setSubmitting(false);
    }

    AppButton* saveButton() const { return m_save; }
    static inline int calls = 0;

private:
    Completer<int> m_callbackResult;
    AppButton* m_save;
};

struct Window {
    Window()
    {
        layers.resize(900, 700);
        layers.navigator()->setHome(home);
        layers.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layers));
    }

    Trace trace;
    WindowLayers layers;
    OpenerPage* home = new OpenerPage(trace);
    Navigator* nav() { return layers.navigator(); }

    QPointer<SubmittingDialog> openSubmittingDialog(Completer<int> callback)
    {
        SubmittingDialog::calls = 0;
        auto owner = std::make_unique<SubmittingDialog>(std::move(callback));
        QPointer<SubmittingDialog> dialog = owner.get();
        home->openDialog(std::move(owner));
        return dialog;
    }
};

QWidget* scrimOf(Overlay* overlay)
{
    return overlay->parentWidget();
}

// Waits until a click on a newly opened overlay's scrim counts as a click outside it.
void waitPastOpening()
{
    QTest::qWait(QApplication::doubleClickInterval() + 20);
}

} // namespace

class TestNavigator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        Spinner::setAnimationsEnabled(false);
    }

    void pushedPageResultReachesOpener_data()
    {
        QTest::addColumn<bool>("withResult");
        QTest::newRow("closed with a result") << true;
        QTest::newRow("dismissed") << false;
    }

    void pushedPageResultReachesOpener()
    {
        QFETCH(bool, withResult);
        Window w;
        auto child = std::make_unique<OpenerPage>(w.trace);
        QPointer<OpenerPage> page = child.get();
        w.home->pushChild(std::move(child));
        QCOMPARE(w.nav()->routeCount(), 2);
        QCOMPARE(w.nav()->topRoute(), page.data());
        QCOMPARE(w.layers.pageLayer()->currentWidget(), page.data());

        if (withResult) {
            page->closeWith(42);
        } else {
            page->dismiss();
        }
        // marked as gone at once, resumed and deleted later
        QVERIFY(page);
        QVERIFY(!page->isShown());
        QVERIFY(!w.trace.resultArrived);
        QTRY_VERIFY(w.trace.resultArrived);
        QCOMPARE(w.trace.lastResult, withResult ? std::optional<int>(42) : std::nullopt);
        QTRY_VERIFY(!page);
        QCOMPARE(w.nav()->routeCount(), 1);
        QCOMPARE(w.layers.pageLayer()->currentWidget(), w.home);
    }

    void resultOfAnotherTypeGivesNone()
    {
        Window w;
        auto child = std::make_unique<OpenerPage>(w.trace);
        QPointer<OpenerPage> page = child.get();
        w.home->pushChild(std::move(child));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("result of another type")));
        page->closeWith(QStringLiteral("not an int"));
        QTRY_VERIFY(w.trace.resultArrived);
        QCOMPARE(w.trace.lastResult, std::nullopt);
    }

    void popAllClosesPageDialogAndPickerAndOpenersStopAtTheirGuards()
    {
        Window w;
        auto child = std::make_unique<OpenerPage>(w.trace);
        QPointer<OpenerPage> page = child.get();
        w.home->pushChild(std::move(child));

        auto dialogOwner = std::make_unique<PickingDialog>(w.trace);
        QPointer<PickingDialog> dialog = dialogOwner.get();
        page->openDialog(std::move(dialogOwner));
        dialog->pick();
        QCOMPARE(w.nav()->routeCount(), 4);
        QPointer<DatePickerDialog> picker = qobject_cast<DatePickerDialog*>(w.nav()->topRoute());
        QVERIFY(picker);
        QCOMPARE(w.layers.overlays()->topOverlay(), picker.data());

        w.nav()->popUntilFirst();
        QVERIFY(!page->isShown());
        QVERIFY(!dialog->isShown());
        QVERIFY(!picker->isShown());
        QCOMPARE(w.nav()->routeCount(), 1);
        QVERIFY(w.layers.overlays()->isEmpty());
        QVERIFY(w.home->isShown());

        // the page and the dialog stop at their guards; the home page gets no result
        QTRY_COMPARE(w.trace.stoppedAtGuard, 2);
        QTRY_VERIFY(w.trace.resultArrived);
        QCOMPARE(w.trace.lastResult, std::nullopt);
        QCOMPARE(w.trace.resumedShown, 1);
        QTRY_VERIFY(!page && !dialog && !picker);
        QCOMPARE(w.layers.pageLayer()->currentWidget(), w.home);
    }

    void popAllClosesAnOpenMenu()
    {
        Window w;
        auto* button = new PopupMenuButton(w.home);
        bool triggered = false;
        button->addItem(
            QStringLiteral("Edit"), [&triggered] { triggered = true; }, QStringLiteral("editItem"));
        button->show();
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(button->menu()->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), button->menu());
        w.nav()->popUntilFirst();
        QVERIFY(!button->menu()->isVisible());
        QVERIFY(!triggered);
    }

    void menuItemRunsItsAction()
    {
        Window w;
        auto* button = new PopupMenuButton(w.home);
        int edits = 0;
        button->addItem(
            QStringLiteral("Edit"), [&edits] { ++edits; }, QStringLiteral("editItem"));
        button->show();
        button->openMenu();
        QTRY_VERIFY(button->menu()->isVisible());
        button->menu()->findChild<QAction*>(QStringLiteral("editItem"))->trigger();
        QCOMPARE(edits, 1);
    }

    void secondSubmitWhileBusyIsIgnoredAndDismissalWaits()
    {
        Window w;
        Completer<int> callback;
        QPointer<SubmittingDialog> dialog = w.openSubmittingDialog(callback);
        QTest::qWait(1);

        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(SubmittingDialog::calls, 1);
        QVERIFY(dialog->isSubmitting());
        QVERIFY(dialog->saveButton()->isBusy());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        dialog->submit();
        QCOMPARE(SubmittingDialog::calls, 1);

        // Escape and a click outside do nothing while the submit runs
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::mouseClick(scrimOf(dialog), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(1);
        QVERIFY(dialog && dialog->isShown());

        callback.complete(7);
        QTRY_VERIFY(w.trace.resultArrived);
        QCOMPARE(w.trace.lastResult, std::optional<int>(7));
        QTRY_VERIFY(!dialog);
    }

    void failedSubmitLeavesDialogOpenAndReady()
    {
        Window w;
        Completer<int> callback;
        QPointer<SubmittingDialog> dialog = w.openSubmittingDialog(callback);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        callback.cancel();
        QTRY_VERIFY(!dialog->isSubmitting());
        QVERIFY(!dialog->saveButton()->isBusy());
        QVERIFY(dialog->isShown());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(w.trace.resultArrived);
        QCOMPARE(w.trace.lastResult, std::nullopt);
    }

    void dismissalWithoutResult_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << QStringLiteral("escape");
        QTest::newRow("click outside") << QStringLiteral("outside");
        QTest::newRow("cancel") << QStringLiteral("cancel");
    }

    void dismissalWithoutResult()
    {
        QFETCH(QString, how);
        Window w;
        QPointer<SubmittingDialog> dialog = w.openSubmittingDialog(Completer<int>());

        // a click inside the card does not dismiss
        waitPastOpening();
        QTest::mouseClick(scrimOf(dialog), Qt::LeftButton, {}, dialog->geometry().center());
        QTest::qWait(1);
        QVERIFY(dialog->isShown());

        if (how == QLatin1String("escape")) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.data(), Qt::Key_Escape);
        } else if (how == QLatin1String("outside")) {
            QTest::mouseClick(scrimOf(dialog), Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        }
        QVERIFY(!dialog->isShown());
        QTRY_VERIFY(w.trace.resultArrived);
        QCOMPARE(w.trace.lastResult, std::nullopt);
        QTRY_VERIFY(!dialog);
        QVERIFY(w.layers.overlays()->isEmpty());
    }

    // The second click of a double click that opened a dialog lands on its scrim: it is not taken
    // for a click outside, nor is any click within a double click's time of the opening.
    void theClickThatOpenedADialogDoesNotCloseIt()
    {
        Window w;
        QPointer<SubmittingDialog> dialog = w.openSubmittingDialog(Completer<int>());
        QTest::mouseDClick(scrimOf(dialog), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(scrimOf(dialog), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(1);
        QVERIFY(dialog && dialog->isShown());
        waitPastOpening();
        QTest::mouseClick(scrimOf(dialog), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!dialog->isShown());
        QTRY_VERIFY(w.trace.resultArrived);
        QCOMPARE(w.trace.lastResult, std::nullopt);
    }

    void focusStaysInsideTheTopOverlay()
    {
        Window w;
        auto* field = new QLineEdit(w.home);
        field->show();
        field->setFocus();
        QPointer<SubmittingDialog> dialog = w.openSubmittingDialog(Completer<int>());
        QCOMPARE(QApplication::focusWidget(), dialog.data()); // no field of the dialog autofocuses
        field->setFocus();
        QCOMPARE(QApplication::focusWidget(), dialog.data());
        dialog->dismiss();
        QTRY_VERIFY(w.trace.resultArrived);
        QCOMPARE(QApplication::focusWidget(), field);
    }

    void overlayCanAutofocusAField()
    {
        Window w;
        auto dialog = std::make_unique<AppDialog>(QStringLiteral("Waive late fee"));
        auto* reason = new QLineEdit;
        dialog->contentLayout()->addWidget(reason);
        dialog->setInitialFocus(reason);
        w.nav()->showDialog<bool>(std::move(dialog));
        QCOMPARE(QApplication::focusWidget(), reason);
    }

    void dialogGrowsWithItsContent()
    {
        Window w;
        auto owner = std::make_unique<AppDialog>(QStringLiteral("Record payment"));
        QPointer<AppDialog> dialog = owner.get();
        auto* error = new QLabel(QStringLiteral("Something went wrong recording this payment. Please try again."));
        error->setWordWrap(true);
        error->hide();
        dialog->contentLayout()->addWidget(error);
        dialog->contentLayout()->addWidget(new QLineEdit);
        w.nav()->showDialog<bool>(std::move(owner));
        QTest::qWait(1);
        const int before = dialog->height();
        error->show();
        QTRY_VERIFY(dialog->height() > before);
        QVERIFY(dialog->geometry().top() > 0);
        QVERIFY(qAbs(dialog->geometry().center().y() - w.layers.height() / 2) <= 1); // still centred
    }

    void refreshKeysWorkOnThePageButNotUnderADialog()
    {
        Window w;
        int refreshes = 0;
        w.home->setRefreshAction([&refreshes] { ++refreshes; });
        auto* field = new QLineEdit(w.home);
        field->show();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F5);
        QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(refreshes, 2);
        QPointer<SubmittingDialog> dialog = w.openSubmittingDialog(Completer<int>());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(refreshes, 2);
    }

    void confirmDialogAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<std::optional<bool>>("expected");
        QTest::newRow("cancel") << QStringLiteral("confirmCancel") << std::optional<bool>(false);
        QTest::newRow("confirm") << QStringLiteral("confirmAccept") << std::optional<bool>(true);
    }

    void confirmDialogAnswers()
    {
        QFETCH(QString, button);
        QFETCH(std::optional<bool>, expected);
        Window w;
        auto dialog = std::make_unique<ConfirmDialog>(
            QStringLiteral("Archive this property?"), QStringLiteral("\"Home\" will be removed."),
            QStringLiteral("Cancel"), QStringLiteral("Archive"), AppButtonVariant::secondary);
        ConfirmDialog* raw = dialog.get();
        std::optional<bool> answer;
        bool done = false;
        auto completer = w.nav()->showDialog<bool>(std::move(dialog));
        [](Completer<bool> c, std::optional<bool>& out, bool& flag) -> QCoro::Task<> {
            out = co_await c;
            flag = true;
        }(completer, answer, done);
        QTest::mouseClick(raw->findChild<QWidget*>(button), Qt::LeftButton);
        QTRY_VERIFY(done);
        QCOMPARE(answer, expected);
    }

    void datePickerLimits_data()
    {
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("expectedFirst");
        QTest::addColumn<QDate>("expectedLast");
        QTest::addColumn<QDate>("expectedSelected");
        QTest::newRow("defaults") << QDate(2026, 3, 5) << QDate() << QDate() << QDate(2000, 1, 1) << QDate(2100, 1, 1)
                                  << QDate(2026, 3, 5);
        QTest::newRow("before the first day")
            << QDate(1990, 6, 1) << QDate() << QDate() << QDate(2000, 1, 1) << QDate(2100, 1, 1) << QDate(2000, 1, 1);
        QTest::newRow("after the last day") << QDate(2026, 3, 5) << QDate(2025, 1, 1) << QDate(2026, 2, 1)
                                            << QDate(2025, 1, 1) << QDate(2026, 2, 1) << QDate(2026, 2, 1);
        QTest::newRow("last day inclusive") << QDate(2026, 2, 1) << QDate(2025, 1, 1) << QDate(2026, 2, 1)
                                            << QDate(2025, 1, 1) << QDate(2026, 2, 1) << QDate(2026, 2, 1);
    }

    void datePickerLimits()
    {
        QFETCH(QDate, initial);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDate, expectedFirst);
        QFETCH(QDate, expectedLast);
        QFETCH(QDate, expectedSelected);
        DatePickerDialog picker(initial, first, last);
        QCOMPARE(picker.firstDate(), expectedFirst);
        QCOMPARE(picker.lastDate(), expectedLast);
        QCOMPARE(picker.calendar()->minimumDate(), expectedFirst);
        QCOMPARE(picker.calendar()->maximumDate(), expectedLast);
        QCOMPARE(picker.selectedDate(), expectedSelected);
    }

    void datePickerOkGivesTheSelectedDate()
    {
        Window w;
        std::optional<QDate> picked;
        bool done = false;
        [](Completer<QDate> c, std::optional<QDate>& out, bool& flag) -> QCoro::Task<> {
            out = co_await c;
            flag = true;
        }(w.nav()->showDatePicker(QDate(2026, 3, 5)), picked, done);
        auto* picker = qobject_cast<DatePickerDialog*>(w.nav()->topRoute());
        QVERIFY(picker);
        picker->calendar()->setSelectedDate(QDate(2026, 3, 9));
        QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("datePickerOk")), Qt::LeftButton);
        QTRY_VERIFY(done);
        QCOMPARE(picked, std::optional<QDate>(QDate(2026, 3, 9)));
    }
};

QTEST_MAIN(TestNavigator)
#include "test_navigator.moc"
