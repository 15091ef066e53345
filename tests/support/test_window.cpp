/*
 * Shows a page in a real window for a test and, on teardown, drains what was opened over it.
 */
#include "support/test_window.h"

#include <QCoreApplication>
#include <QTest>

TestWindow::TestWindow(int width, int height, Page* homePage)
    : home(homePage ? homePage : new Page)
{
    layers.resize(width, height);
    layers.navigator()->setHome(home);
    layers.show();
    if (!QTest::qWaitForWindowExposed(&layers)) {
        qWarning("The test window was not shown.");
    }
}

TestWindow::~TestWindow()
{
    layers.navigator()->popUntilFirst();
    QCoreApplication::processEvents();
    // processEvents alone can leave deferred deletions queued, so they are delivered here, while
    // layers still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
