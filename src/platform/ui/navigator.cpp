/*
 * Keeps a window's pages and overlays in one vector whose index 0 is the home. Pushes append an
 * entry made by newEntry, which holds the opener's sink and the focus to give back; pop and
 * popUntilFirst close through removeAt, which takes the entry out, ends its work and then calls
 * the sink. Pages go to the stacked widget and overlays to the overlay host, so showTopPage passes
 * over overlays to find the page to show. routesChanged is emitted last, once list and widgets
 * agree.
 */
#include "platform/ui/navigator.h"

#include "platform/ui/date_picker_dialog.h"
#include "platform/ui/overlay.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page.h"
#include "platform/ui/window_layers.h"

#include <QApplication>
#include <QFileDialog>
#include <QStackedWidget>
#include <QtDebug>

Navigator::Navigator(QStackedWidget* pageLayer, OverlayHost* overlayHost, QObject* parent)
    : QObject(parent)
    , m_pageLayer(pageLayer)
    , m_overlayHost(overlayHost)
{
}

Navigator::~Navigator()
{
    // Openers still waiting get no result; their guards see the routes gone.
    for (Entry& entry : m_routes) {
        Route::markNotShown(entry.widget);
        if (entry.sink) {
            entry.sink(std::nullopt);
        }
    }
}

// Walks up from the widget itself to the nearest WindowLayers; a null widget gives nullptr.
Navigator* Navigator::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* layers = qobject_cast<const WindowLayers*>(w)) {
            return layers->navigator();
        }
    }
    return nullptr;
}

void Navigator::warnResultType()
{
    qWarning("Navigator: a route closed with a result of another type than its opener awaits");
}

// Exchanges only index 0: routes already pushed stay above the new home. The old entry can be the
// blank one that newEntry made, hence the check for a null widget.
void Navigator::setHome(QWidget* home)
{
    if (!m_routes.empty()) {
        Entry old = m_routes.front();
        m_routes.erase(m_routes.begin());
        if (m_pageLayer && old.widget) {
            m_pageLayer->removeWidget(old.widget);
        }
        Route::retire(old.widget);
    }
    Entry entry;
    entry.widget = home;
    entry.container = home;
    m_routes.insert(m_routes.begin(), entry);
    if (m_pageLayer && home) {
        m_pageLayer->insertWidget(0, home);
    }
    showTopPage();
    Q_EMIT routesChanged();
}

QWidget* Navigator::home() const
{
    return m_routes.empty() ? nullptr : m_routes.front().widget.data();
}

Route* Navigator::topRoute() const
{
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        if (auto* route = qobject_cast<Route*>(it->widget.data())) {
            return route;
        }
    }
    return nullptr;
}

Navigator::Entry Navigator::newEntry(QWidget* route, Sink sink)
{
    if (m_routes.empty()) {
        m_routes.emplace_back(); // an empty first route: a pushed route is never the home
    }
    Entry entry;
    // Read before the route is shown, since opening it moves the focus; removeAt gives the focus
    // back to this widget.
    entry.focusBefore = QApplication::focusWidget();
    entry.widget = route;
    entry.container = route;
    entry.sink = std::move(sink);
    return entry;
}

void Navigator::addPage(std::unique_ptr<Page> page, Sink sink)
{
    Page* raw = page.release();
    m_routes.push_back(newEntry(raw, std::move(sink)));
    if (m_pageLayer) {
        m_pageLayer->addWidget(raw);
    }
    showTopPage();
    raw->setFocus(Qt::OtherFocusReason);
    Q_EMIT routesChanged();
}

void Navigator::addOverlay(std::unique_ptr<Overlay> overlay, Sink sink)
{
    Overlay* raw = overlay.release();
    Entry entry = newEntry(raw, std::move(sink));
    entry.overlay = true;
    if (m_overlayHost) {
        entry.container = m_overlayHost->open(raw);
    }
    m_routes.push_back(std::move(entry));
    Q_EMIT routesChanged();
}

void Navigator::pop(Route* route, std::optional<std::any> result)
{
    // Stops before index 0: with three routes it tests 2, then 1. If the route is not found, or is
    // the home, nothing closes and the result is dropped.
    for (std::size_t i = m_routes.size(); i-- > 1;) {
        if (m_routes[i].widget == route) {
            removeAt(i, std::move(result));
            return;
        }
    }
}

void Navigator::removeAt(std::size_t index, std::optional<std::any> result)
{
    // Taken out of the list first, so code run by the signals and the sink below already finds the
    // route gone, and a second pop of it does nothing.
    Entry entry = std::move(m_routes[index]);
    m_routes.erase(m_routes.begin() + static_cast<std::ptrdiff_t>(index));

    Route::markNotShown(entry.widget);
    if (entry.overlay) {
        if (m_overlayHost) {
            m_overlayHost->close(entry.container);
        }
    } else if (m_pageLayer && entry.widget) {
        m_pageLayer->removeWidget(entry.widget);
    }
    if (entry.container) {
        entry.container->hide();
        // Deferred because the call can come from the route's own code, through Route::finish,
        // which still has to return.
        entry.container->deleteLater();
    }
    showTopPage();
    if (entry.focusBefore && entry.focusBefore->isVisible()) {
        entry.focusBefore->setFocus(Qt::OtherFocusReason);
    }
    if (entry.sink) {
        entry.sink(std::move(result));
    }
    Q_EMIT routesChanged();
}

void Navigator::showTopPage()
{
    if (!m_pageLayer) {
        return;
    }
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        if (!it->overlay && it->widget) {
            m_pageLayer->setCurrentWidget(it->widget);
            return;
        }
    }
}

Completer<QDate> Navigator::showDatePicker(QDate initial, QDate first, QDate last)
{
    return showOverlay<QDate>(std::make_unique<DatePickerDialog>(initial, first, last));
}

void Navigator::popUntilFirst()
{
    // Open menus and drop-down lists first: they sit above everything.
    for (int guard = 0; guard < 16; ++guard) {
        // At most 16 rounds, so a popup that refuses to close cannot hold this loop forever.
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) {
            break;
        }
        popup->close();
    }
    // File dialogs of this window: rejecting one gives its awaiting caller no file.
    const QWidget* window = m_pageLayer ? m_pageLayer->window() : nullptr;
    const QList<QWidget*> topLevels = QApplication::topLevelWidgets();
    for (QWidget* w : topLevels) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (dialog && dialog->isVisible() && (!window || dialog->parentWidget() == window)) {
            dialog->reject();
        }
    }
    // Popped from the end, so with four routes 3, 2 and 1 go in that order and the home stays.
    while (m_routes.size() > 1) {
        removeAt(m_routes.size() - 1, std::nullopt);
    }
}
