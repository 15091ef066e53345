#include "platform/ui/page.h"

#include "platform/ui/snack_bar_host.h"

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
