/*
 * Gives a page its background, its notices and its refresh keys. Notices go to the snack bar host
 * found from the page, and are dropped when there is none.
 */
#include "platform/ui/page.h"

#include "platform/ui/snack_bar_host.h"

#include <QShortcut>

Page::Page(QWidget* parent)
    : Route(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

void Page::showSnackBar(const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->showMessage(text);
    }
}

void Page::showSnackBar(const QString& text, const QString& actionLabel, std::function<void()> action)
{
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->showMessage(text, SnackAction{actionLabel, this, std::move(action)});
    }
}

void Page::setRefreshAction(std::function<void()> refresh)
{
    m_refresh = std::move(refresh);
    // A later call only swaps the function: a second set of shortcuts on the same keys would be
    // ambiguous to Qt, and activated would not fire.
    if (m_refreshShortcuts) {
        return;
    }
    m_refreshShortcuts = true;
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_refresh && isShown()) {
                // Runs a copy, since the function may itself call setRefreshAction and replace
                // m_refresh.
                const std::function<void()> refresh = m_refresh;
                refresh();
            }
        });
    }
}
