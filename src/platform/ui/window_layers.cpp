#include "platform/ui/window_layers.h"

#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/snack_bar_host.h"

#include <QStackedWidget>

WindowLayers::WindowLayers(QWidget* parent)
    : QWidget(parent)
{
    m_pages = new QStackedWidget(this);
    m_snackBars = new SnackBarHost(this);
    m_overlays = new OverlayHost(this);
    m_navigator = new Navigator(m_pages, m_overlays, this);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    arrange();
}

WindowLayers::~WindowLayers()
{
    // Openers waiting on routes are released before the routes' widgets go.
    delete m_navigator;
    m_navigator = nullptr;
}

WindowLayers* WindowLayers::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* layers = qobject_cast<const WindowLayers*>(w)) {
            return const_cast<WindowLayers*>(layers);
        }
    }
    return nullptr;
}

void WindowLayers::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void WindowLayers::arrange()
{
    m_pages->setGeometry(rect());
    m_overlays->setGeometry(rect());
    m_snackBars->place(rect());
    m_snackBars->raise();
    m_overlays->raise();
}
