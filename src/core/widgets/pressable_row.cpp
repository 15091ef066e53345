#include "core/widgets/pressable_row.h"

#include "app/theme/app_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

PressableRow::PressableRow(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

void PressableRow::setTapAction(std::function<void()> action)
{
    m_tapAction = std::move(action);
    setCursor(m_tapAction ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_tapAction ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

void PressableRow::tap()
{
    if (m_tapAction) {
        const std::function<void()> action = m_tapAction;
        action();
    }
}

void PressableRow::mousePressEvent(QMouseEvent* event)
{
    if (m_tapAction && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PressableRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PressableRow::keyPressEvent(QKeyEvent* event)
{
    if (m_tapAction &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PressableRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void PressableRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void PressableRow::paintEvent(QPaintEvent*)
{
    if (!m_tapAction || (!m_hovered && !m_pressed)) {
        return;
    }
    QPainter painter(this);
    QColor overlay = color(AppColors::ink);
    overlay.setAlphaF(m_pressed ? 0.08 : 0.04);
    painter.fillRect(rect(), overlay);
}
