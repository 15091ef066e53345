/*
 * Shows notices in a real window and checks how the snack bar host displays, queues, times out and
 * closes them. A message enters either directly through the host or through a page, whose
 * showSnackBar can also carry a button label and a callback. The fixture builds a fresh window
 * with a 40 ms hide time so that timeouts are quick to observe, and the tests raise that time
 * where a notice without an action has to stay up.
 */
#include "app/theme/app_theme.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/window_layers.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

struct Window {
    Window()
    {
        layers.resize(900, 700);
        // The default member initializer has already created home before this body runs, and
        // Window itself never deletes it.
        layers.navigator()->setHome(home);
        layers.snackBars()->setAutoHideMs(40);
        layers.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layers));
    }

    WindowLayers layers;
    Page* home = new Page;
    SnackBarHost* host() const { return layers.snackBars(); }
    Navigator* nav() { return layers.navigator(); }
    QPushButton* actionButton() const { return host()->findChild<QPushButton*>(QStringLiteral("snackBarAction")); }
    QToolButton* closeButton() const { return host()->findChild<QToolButton*>(QStringLiteral("snackBarClose")); }
};

// Taking the page by value moves it into the coroutine frame, so it is still valid after the
// caller's unique_ptr is gone. QCoro tasks start at once, so the push has begun when this returns,
// and the dropped task leaves the coroutine waiting for its result.
QCoro::Task<> pushAndForget(Navigator* nav, std::unique_ptr<Page> page)
{
    co_await nav->push<bool>(std::move(page));
}

} // namespace

class TestSnackBarHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); }

    void noticeWithoutActionHidesAfterItsTime()
    {
        Window w;
        w.home->showSnackBar(QStringLiteral("Property archived."));
        QVERIFY(w.host()->isVisible());
        QCOMPARE(w.host()->currentText(), QStringLiteral("Property archived."));
        // isVisibleTo asks whether the button itself is hidden, whatever the state of the windows
        // above it.
        QVERIFY(!w.actionButton()->isVisibleTo(w.host()));
        QVERIFY(!w.closeButton()->isVisibleTo(w.host()));
        QTRY_VERIFY(!w.host()->isShowingMessage());
        QVERIFY(!w.host()->isVisible());
    }

    void defaultTimeIsFourSeconds()
    {
        SnackBarHost host;
        QCOMPARE(host.autoHideMs(), 4000);
    }

    void noticesShowOneAtATimeInOrder()
    {
        Window w;
        w.host()->setAutoHideMs(60000); // the order, not the timing, is under test here
        w.host()->showMessage(QStringLiteral("first"));
        w.host()->showMessage(QStringLiteral("second"));
        QCOMPARE(w.host()->currentText(), QStringLiteral("first"));
        // The count leaves out the notice on screen: two messages give one shown and one queued.
        QCOMPARE(w.host()->queuedCount(), 1);
        w.host()->dismissCurrent();
        QCOMPARE(w.host()->currentText(), QStringLiteral("second"));
        QCOMPARE(w.host()->queuedCount(), 0);
        w.host()->dismissCurrent();
        QVERIFY(!w.host()->isShowingMessage());
    }

    void nextNoticeFollowsWhenTheFirstTimesOut()
    {
        Window w;
        w.host()->showMessage(QStringLiteral("first"));
        // The first notice keeps the 40 ms it started with. If the new time reached it, the wait
        // below would give up long before 60 seconds.
        w.host()->setAutoHideMs(60000); // applies to the next notice
        w.host()->showMessage(QStringLiteral("second"));
        QTRY_COMPARE(w.host()->currentText(), QStringLiteral("second"));
    }

    void noticeWithActionStaysUntilClosed()
    {
        Window w;
        int runs = 0;
        w.home->showSnackBar(QStringLiteral("Set up electricity first."), QStringLiteral("Set up"),
                             [&runs] { ++runs; });
        // Had the first notice timed out, this one would have taken its place during the wait.
        w.host()->showMessage(QStringLiteral("later"));
        QTest::qWait(150); // well past the time of a notice without an action
        QCOMPARE(w.host()->currentText(), QStringLiteral("Set up electricity first."));
        QVERIFY(w.actionButton()->isVisible());
        QCOMPARE(w.actionButton()->text(), QStringLiteral("Set up"));
        QVERIFY(w.closeButton()->isVisible());

        QTest::mouseClick(w.closeButton(), Qt::LeftButton);
        QCOMPARE(runs, 0);
        QCOMPARE(w.host()->currentText(), QStringLiteral("later"));
    }

    void actionRunsWhileItsPageIsShown()
    {
        Window w;
        int runs = 0;
        w.home->showSnackBar(QStringLiteral("Couldn't load."), QStringLiteral("Retry"), [&runs] { ++runs; });
        QTest::mouseClick(w.actionButton(), Qt::LeftButton);
        QCOMPARE(runs, 1);
        QVERIFY(!w.host()->isShowingMessage());
    }

    void actionOutlivesItsPageAndThenDoesNothing()
    {
        Window w;
        auto owner = std::make_unique<Page>();
        // QPointer turns null when the page is destroyed, which is how the test sees the deletion
        // after ownership has moved away.
        QPointer<Page> page = owner.get();
        pushAndForget(w.nav(), std::move(owner));
        int runs = 0;
        page->showSnackBar(QStringLiteral("Electricity is not set up."), QStringLiteral("Utilities"),
                           [&runs] { ++runs; });
        page->dismiss();
        QTRY_VERIFY(!page);
        QVERIFY(w.host()->isShowingMessage());
        QVERIFY(w.host()->isVisible());
        // The click must still close the notice although its callback is no longer run.
        QTest::mouseClick(w.actionButton(), Qt::LeftButton);
        QCOMPARE(runs, 0);
        QVERIFY(!w.host()->isShowingMessage());
    }
};

QTEST_MAIN(TestSnackBarHost)
#include "test_snack_bar_host.moc"
