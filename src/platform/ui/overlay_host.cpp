/*
 * Stacks one scrim per open overlay and holds the focus in the newest. open builds a scrim that
 * takes over the overlay, places it and focuses it; close takes the scrim off the list, and the
 * host hides once the list is empty. While the list has entries, a filter on the application
 * watches focus changes and sends the focus back to the top overlay. Resizing the host resizes
 * each scrim, which places its overlay again.
 */
#include "platform/ui/overlay_host.h"

#include "app/theme/app_colors.h"
#include "platform/ui/overlay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kMargin = 24;
constexpr int kSheetMaxWidth = 640;

// A full-window scrim holding one overlay: a centred card or a panel along the bottom edge.
// A click on it dismisses the overlay, except within a double-click's time of its opening: the
// second click of a double click that opened it is not taken for a click outside.
class Scrim : public QWidget {
public:
    Scrim(Overlay* overlay, QWidget* parent)
        : QWidget(parent)
        , m_overlay(overlay)
    {
        m_opened.start();
        setFocusPolicy(Qt::NoFocus);
        // setParent hides a widget, so the show call below is needed even for an overlay that was
        // visible. From here the scrim owns the overlay and deletes it with itself.
        overlay->setParent(this);
        overlay->installEventFilter(this);
        overlay->show();
    }

    Overlay* overlay() const { return m_overlay; }

    void placeOverlay()
    {
        if (!m_overlay) {
            return;
        }
        const QSize area = size();
        if (m_overlay->placement() == Overlay::Placement::centre) {
            // In a 1000 by 700 area a hint of 560 by 400 fits within 952 by 652 and lands at 220,
            // 150. The outer qMax keeps the size from going negative in an area narrower than both
            // margins.
            const int w = qMax(0, qMin(m_overlay->sizeHint().width(), area.width() - 2 * kMargin));
            int h = m_overlay->hasHeightForWidth() ? m_overlay->heightForWidth(w) : m_overlay->sizeHint().height();
            h = qMax(0, qMin(h, area.height() - 2 * kMargin));
            m_overlay->setGeometry((area.width() - w) / 2, (area.height() - h) / 2, w, h);
        } else {
            const int w = qMin(kSheetMaxWidth, area.width());
            int h = m_overlay->hasHeightForWidth() ? m_overlay->heightForWidth(w) : m_overlay->sizeHint().height();
            // Caps the panel at nine tenths of the height: for 700 that is 630, leaving 70 of
            // scrim above it to click.
            h = qMin(h, area.height() * 9 / 10);
            m_overlay->setGeometry((area.width() - w) / 2, area.height() - h, w, h);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(AppColors::scrim));
    }

    void resizeEvent(QResizeEvent*) override { placeOverlay(); }

    bool event(QEvent* event) override
    {
        // the overlay's size hint changed (QWidget::updateGeometry of a child without a layout)
        if (event->type() == QEvent::LayoutRequest) {
            placeOverlay();
        }
        return QWidget::event(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (m_opened.elapsed() < QApplication::doubleClickInterval()) {
            return;
        }
        // Presses that the overlay ignores arrive here too, as Qt passes them to the parent; the
        // geometry test keeps them from dismissing it.
        if (m_overlay && !m_overlay->geometry().contains(event->position().toPoint())) {
            m_overlay->requestDismiss();
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && m_overlay) {
            event->accept();
            m_overlay->requestDismiss();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_overlay && event->type() == QEvent::LayoutRequest) {
            placeOverlay();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QPointer<Overlay> m_overlay;
    QElapsedTimer m_opened;
};

} // namespace

OverlayHost::OverlayHost(QWidget* parent)
    : QWidget(parent)
{
    hide();
}

OverlayHost::~OverlayHost()
{
    if (m_filtering) {
        qApp->removeEventFilter(this);
    }
}

QWidget* OverlayHost::open(Overlay* overlay)
{
    auto* scrim = new Scrim(overlay, this);
    scrim->setGeometry(rect());
    m_scrims.emplace_back(scrim);
    show();
    raise();
    scrim->show();
    scrim->raise();
    scrim->placeOverlay();
    updateFilter();
    // Comes last: a hidden widget cannot take the focus at once, and the filter must already count
    // this overlay as the top one.
    if (QWidget* target = overlay->initialFocusWidget()) {
        target->setFocus(Qt::OtherFocusReason);
    }
    return scrim;
}

void OverlayHost::close(QWidget* scrim)
{
    // Also drops entries whose scrim was deleted elsewhere, so they do not keep the host shown.
    std::erase_if(m_scrims, [scrim](const QPointer<QWidget>& s) { return !s || s == scrim; });
    if (scrim) {
        scrim->hide();
    }
    if (m_scrims.empty()) {
        hide();
    }
    updateFilter();
}

Overlay* OverlayHost::topOverlay() const
{
    for (auto it = m_scrims.rbegin(); it != m_scrims.rend(); ++it) {
        if (*it) {
            // The cast holds because open, which alone fills the list, adds nothing but Scrim
            // objects.
            return static_cast<Scrim*>(it->data())->overlay();
        }
    }
    return nullptr;
}

void OverlayHost::resizeEvent(QResizeEvent*)
{
    for (const QPointer<QWidget>& scrim : m_scrims) {
        if (scrim) {
            scrim->setGeometry(rect());
        }
    }
}

void OverlayHost::updateFilter()
{
    const bool wanted = !m_scrims.empty();
    if (wanted == m_filtering) {
        return;
    }
    m_filtering = wanted;
    if (wanted) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event)
{
    // Keeps the focus inside the top overlay: focus moving to anything else in this window
    // (the pages below, a lower overlay) goes back to the top overlay.
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        Overlay* top = topOverlay();
        QWidget* root = parentWidget() ? parentWidget() : this;
        // Menus and file dialogs are windows of their own, for which root->isAncestorOf is false,
        // so they keep the focus. The target lies in the top overlay, so the focus event caused
        // here does not lead to another redirect.
        if (top && widget != top && !top->isAncestorOf(widget) && root->isAncestorOf(widget)) {
            if (QWidget* target = top->initialFocusWidget()) {
                target->setFocus(Qt::OtherFocusReason);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
