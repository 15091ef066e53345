#pragma once

#include "platform/ui/route.h"

#include <QPointer>

// Base of the routes shown above the pages on a scrim: dialogs, the bottom sheet, the date picker.
//
// Escape and a click on the scrim dismiss the overlay without a result, except while it submits:
// then only its own code (or the navigator's pop-all) closes it, so a saved record always reaches
// its opener.
class Overlay : public Route {
    Q_OBJECT
public:
    enum class Placement {
        centre, // a card in the middle of the window
        bottom, // a panel along the bottom edge
    };

    explicit Overlay(Placement placement, QWidget* parent = nullptr);

    Placement placement() const { return m_placement; }

    // Escape or a click outside: dismisses unless a submit runs.
    void requestDismiss();

    // The widget that takes the focus when the overlay opens (a field that autofocuses); the overlay
    // itself unless set, so no field shows as focused until the user picks one.
    void setInitialFocus(QWidget* widget) { m_initialFocus = widget; }
    QWidget* initialFocusWidget() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Placement m_placement;
    QPointer<QWidget> m_initialFocus;
};
