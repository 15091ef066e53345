/*
 * Paints the white surface of a dialog or bottom panel and decides when a dismissal counts and
 * where the focus starts.
 */
#include "platform/ui/overlay.h"

#include "app/theme/app_colors.h"

#include <QPainter>
#include <QPainterPath>

Overlay::Overlay(Placement placement, QWidget* parent)
    : Route(parent)
    , m_placement(placement)
{
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::ClickFocus);
}

void Overlay::requestDismiss()
{
    if (isSubmitting()) {
        return;
    }
    dismiss();
}

QWidget* Overlay::initialFocusWidget() const
{
    // The stored widget may since have been deleted, disabled or moved elsewhere; then the overlay
    // itself takes the focus.
    if (m_initialFocus && m_initialFocus->isEnabled() && isAncestorOf(m_initialFocus)) {
        return m_initialFocus;
    }
    return const_cast<Overlay*>(this);
}

void Overlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    if (m_placement == Placement::centre) {
        path.addRoundedRect(r, 12, 12);
    } else {
        // Round the top corners only: extend the rounded rectangle below the bottom edge.
        path.addRoundedRect(r.adjusted(0, 0, 0, 28), 28, 28);
    }
    // On a bottom panel 200 high the path is 228 high, so its lower curves are clipped away.
    p.fillPath(path, Qt::white);
}
