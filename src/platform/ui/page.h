#pragma once

#include "platform/ui/route.h"

#include <functional>

// Base of full-window pages: the gate's pages, the shell's destination pages and every page pushed
// on the navigator. Shows the page background.
class Page : public Route {
    Q_OBJECT
public:
    explicit Page(QWidget* parent = nullptr);

    // A notice in the window's snack bar (4 seconds).
    void showSnackBar(const QString& text);
    // A lasting notice with an action; the action does nothing once this page is no longer shown.
    void showSnackBar(const QString& text, const QString& actionLabel, std::function<void()> action);

    // The desktop's stand-in for pulling the page down to refresh: F5 and Ctrl+R while the focus is
    // on this page (not while a dialog is open over it).
    void setRefreshAction(std::function<void()> refresh);

private:
    std::function<void()> m_refresh;
    bool m_refreshShortcuts = false;
};
