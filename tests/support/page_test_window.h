#pragma once

#include "platform/ui/navigator.h"
#include "platform/ui/window_layers.h"
#include "support/work_waits.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

// Page tests: a shown window of layers with a bare home page, on which a test pushes the pages it
// drives.
std::unique_ptr<WindowLayers> pageTestWindow(QSize size = QSize(900, 800));

// Pushes `page` on the window and waits until no work of any page or dialog is left (a warning
// when it is still under way after WorkWaits' timeout); the page.
template <typename P>
P* pushLoaded(WindowLayers& window, std::unique_ptr<P> page)
{
    P* shown = page.get();
    window.navigator()->push<bool>(std::move(page));
    if (!WorkWaits::waitUntil(WorkWaits::noWorkLeft))
        qWarning("The page's load did not end.");
    return shown;
}

// The window's top page or dialog as a `R`; nullptr when it is something else.
template <typename R>
R* topRouteAs(const WindowLayers& window)
{
    return qobject_cast<R*>(window.navigator()->topRoute());
}

// Closes every page and dialog of the window down to its home, lets their work end and deletes
// them.
void closeEverything(WindowLayers& window);

// The first child of `parent` named `name` that is visible within it; nullptr when none is.
template <typename T>
T* shownChild(const QWidget* parent, const QString& name)
{
    for (T* candidate : parent->findChildren<T*>(name)) {
        if (candidate->isVisibleTo(parent))
            return candidate;
    }
    return nullptr;
}

// The texts of the labels named `name` that are visible within `parent`, in their order.
QStringList shownLabelTexts(const QWidget* parent, const QString& name);
