#pragma once

#include "platform/ui/completer.h"

#include <QDate>
#include <QObject>
#include <QPointer>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OverlayHost;
class Overlay;
class Page;
class QStackedWidget;
class Route;

// The window's stack of routes: full-window pages and overlays (dialogs, sheets, pickers) in one
// list, the first route (the home page) at the bottom.
//
// An opener awaits the result of what it pushes, in its own work (see scoped_task.h), which resumes
// only while the opener is still shown:
//
//     std::optional<bool> saved = co_await navigator()->showDialog<bool>(std::move(dialog));
//
// The result arrives through a Completer resumed on the application object, never through a signal
// of the closed route. Popping a route marks it (and every route inside it) as no longer shown at
// once, which ends the scope of its work, resumes its opener with the result (or none) and deletes
// the route later.
class Navigator : public QObject {
    Q_OBJECT
public:
    Navigator(QStackedWidget* pageLayer, OverlayHost* overlayHost, QObject* parent = nullptr);
    ~Navigator() override;

    // The navigator of the window that holds `widget`; nullptr when it is in none.
    static Navigator* of(const QWidget* widget);

    // The first route. Replaces any previous home; the navigator owns it.
    void setHome(QWidget* home);
    QWidget* home() const;

    // Pushes a full-window page over everything below it.
    template <class R>
    Completer<R> push(std::unique_ptr<Page> page)
    {
        Completer<R> completer;
        addPage(std::move(page), resultSink(completer));
        return completer;
    }

    // Opens an overlay (dialog, bottom sheet, picker) above the pages and the other overlays.
    template <class R>
    Completer<R> showOverlay(std::unique_ptr<Overlay> overlay)
    {
        Completer<R> completer;
        addOverlay(std::move(overlay), resultSink(completer));
        return completer;
    }
    template <class R>
    Completer<R> showDialog(std::unique_ptr<Overlay> dialog)
    {
        return showOverlay<R>(std::move(dialog));
    }
    template <class R>
    Completer<R> showBottomSheet(std::unique_ptr<Overlay> sheet)
    {
        return showOverlay<R>(std::move(sheet));
    }

    // The date picker at `initial` (held within the limits), limited to first..last, both inclusive.
    // Invalid limits mean 2000-01-01 and 2100-01-01.
    Completer<QDate> showDatePicker(QDate initial, QDate first = {}, QDate last = {});

    // Closes `route` (any route but the first) and hands `result` to its opener.
    void pop(Route* route, std::optional<std::any> result = std::nullopt);

    // Closes every route above the first, top first: open menus, file dialogs, overlays and pages.
    // Every opener waiting on them gets no result.
    void popUntilFirst();

    // Routes, the first included.
    int routeCount() const { return static_cast<int>(m_routes.size()); }
    Route* topRoute() const;

Q_SIGNALS:
    void routesChanged();

private:
    using Sink = std::function<void(std::optional<std::any>)>;

    struct Entry {
        QPointer<QWidget> widget;    // the route itself
        QPointer<QWidget> container; // what is deleted: the route, or an overlay's scrim
        bool overlay = false;
        Sink sink;
        QPointer<QWidget> focusBefore;
    };

    template <class R>
    static Sink resultSink(Completer<R> completer)
    {
        return [completer](std::optional<std::any> result) mutable {
            if (!result) {
                completer.cancel();
                return;
            }
            if (R* value = std::any_cast<R>(&*result)) {
                completer.complete(std::move(*value));
            } else {
                warnResultType();
                completer.cancel();
            }
        };
    }
    static void warnResultType();

    Entry newEntry(QWidget* route, Sink sink);
    void addPage(std::unique_ptr<Page> page, Sink sink);
    void addOverlay(std::unique_ptr<Overlay> overlay, Sink sink);
    void removeAt(std::size_t index, std::optional<std::any> result);
    void showTopPage();

    QPointer<QStackedWidget> m_pageLayer;
    QPointer<OverlayHost> m_overlayHost;
    std::vector<Entry> m_routes;
};
