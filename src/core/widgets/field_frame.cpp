#include "core/widgets/field_frame.h"

#include "app/theme/app_colors.h"

#include <QEvent>
#include <QPainter>

FieldFrame::FieldFrame(QWidget* parent)
    : QWidget(parent)
{
    setMinimumHeight(kHeight);
}

void FieldFrame::setFocused(bool focused)
{
    m_focused = focused;
    update();
}

void FieldFrame::setError(bool error)
{
    m_error = error;
    setProperty("error", error);
    update();
}

void FieldFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void FieldFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    qreal width = 1.0;
    QColor outline = color(AppColors::border);
    if (m_error) {
        outline = color(AppColors::error);
        width = m_focused ? 1.5 : 1.0;
    } else if (m_focused && isEnabled()) {
        outline = color(AppColors::primary);
        width = 1.5;
    }
    const qreal inset = width / 2.0;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(outline, width));
    p.setBrush(color(AppColors::fieldFill));
    p.drawRoundedRect(r, 8, 8);
}
