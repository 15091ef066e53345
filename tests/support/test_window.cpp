#include "support/test_window.h"

#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "platform/ui/snack_bar_host.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

TestWindow::TestWindow(QSize size)
    : home(new Page)
{
    layers.resize(size);
    layers.navigator()->setHome(home);
    layers.show();
    if (!QTest::qWaitForWindowExposed(&layers))
        qWarning("The test window was not exposed.");
}

TestWindow::~TestWindow()
{
    layers.navigator()->popUntilFirst();
    QCoreApplication::processEvents();
}

Route* TestWindow::top() const
{
    return layers.navigator()->topRoute();
}

QString TestWindow::notice() const
{
    return layers.snackBars()->isShowingMessage() ? layers.snackBars()->currentText() : QString();
}

QPushButton* TestWindow::noticeAction() const
{
    return layers.snackBars()->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
}
