#include "app/theme/app_theme.h"
#include "core/widgets/load_state_view.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/page.h"
#include "platform/ui/pushed_page_frame.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// The widgets that Tab reaches from `from`, in order, up to `count` of them.
QList<QWidget*> tabStopsAfter(QWidget* from, int count)
{
    QList<QWidget*> stops;
    for (QWidget* w = from->nextInFocusChain(); w != from && stops.size() < count; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(from->window()))
            stops << w;
    }
    return stops;
}

} // namespace

class TestPushedPageFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); }

    void laysTheBarOverTheBody()
    {
        Page page;
        auto* body = new QWidget;
        AppBar* bar = buildPushedPageFrame(page, QStringLiteral("Backup & Data"), body);
        page.resize(900, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(bar->title(), QStringLiteral("Backup & Data"));
        QCOMPARE(bar->geometry(), QRect(0, 0, 900, 64));
        QCOMPARE(body->geometry(), QRect(0, 64, 900, 636));
    }

    void laysTheBarOverALoadStateBody()
    {
        Page page;
        LoadStateView* body = buildPushedPageFrame(page, QStringLiteral("Payment Details"));
        page.resize(536, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* bar = page.findChild<AppBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->title(), QStringLiteral("Payment Details"));
        QCOMPARE(body->geometry(), QRect(0, 64, 536, 736));
        QCOMPARE(body->state(), LoadStateView::State::loading);
    }

    // A page adds its bar's actions once the frame holds its body; Tab still goes from the back
    // button through the actions before the body.
    void actionsAddedAfterTheBodyComeBeforeItOnTab()
    {
        Page page;
        auto* body = new QLineEdit;
        AppBar* bar = buildPushedPageFrame(page, QStringLiteral("Asha Rao"), body);
        QToolButton* plan = bar->addAction(QStringLiteral("event"), QStringLiteral("Plan Move-Out"), [] {});
        QToolButton* moveOut = bar->addAction(QStringLiteral("logout"), QStringLiteral("Move Out"), [] {});
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QList<QWidget*> expected = {plan, moveOut, body};
        QCOMPARE(tabStopsAfter(bar->backButton(), 3), expected);
    }
};

QTEST_MAIN(TestPushedPageFrame)
#include "test_pushed_page_frame.moc"
