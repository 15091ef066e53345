#include "core/widgets/app_card.h"

#include "app/theme/app_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal kCardRadius = 12.0;
}

AppCard::AppCard(QWidget* parent, int spacing)
    : QFrame(parent)
    , m_layout(new QVBoxLayout(this))
    , m_spacing(spacing)
{
    setObjectName(QStringLiteral("appCard"));
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_Hover);
    m_layout->setSpacing(12);
    setSpacing(spacing);
}

void AppCard::setSpacing(int spacing)
{
    m_spacing = spacing;
    m_layout->setContentsMargins(spacing + kShadow, spacing + kShadow - 1, spacing + kShadow, spacing + kShadow + 1);
}

void AppCard::setTapAction(std::function<void()> action)
{
    m_tapAction = std::move(action);
    setCursor(m_tapAction ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_tapAction ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

QRectF AppCard::panelRect() const
{
    return QRectF(rect()).adjusted(kShadow, kShadow - 1, -kShadow, -kShadow - 1);
}

void AppCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();

    // soft shadow: a few widening, fading rounded outlines below the panel
    p.setPen(Qt::NoPen);
    for (int i = kShadow; i >= 1; --i) {
        QColor shade = color(AppColors::ink);
        shade.setAlphaF(0.012 * (kShadow + 1 - i));
        p.setBrush(shade);
        p.drawRoundedRect(panel.adjusted(-i, -i + 1.5, i, i + 1.5), kCardRadius + i, kCardRadius + i);
    }

    QPainterPath path;
    path.addRoundedRect(panel, kCardRadius, kCardRadius);
    p.fillPath(path, Qt::white);
    if (isTappable() && (m_pressed || m_hovered)) {
        QColor overlay = color(AppColors::ink);
        overlay.setAlphaF(m_pressed ? 0.07 : 0.025);
        p.fillPath(path, overlay); // clipped to the rounded panel
    }
    p.setPen(QPen(hasFocus() && isTappable() ? color(AppColors::primary) : color(AppColors::border), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

void AppCard::tap()
{
    if (!m_tapAction) {
        return;
    }
    const std::function<void()> action = m_tapAction;
    Q_EMIT tapped();
    action();
}

void AppCard::mousePressEvent(QMouseEvent* event)
{
    if (isTappable() && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void AppCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        update();
        event->accept();
        if (panelRect().contains(event->position())) {
            tap();
        }
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void AppCard::keyPressEvent(QKeyEvent* event)
{
    if (isTappable() &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        tap();
        return;
    }
    QFrame::keyPressEvent(event);
}

void AppCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QFrame::enterEvent(event);
}

void AppCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QFrame::leaveEvent(event);
}
