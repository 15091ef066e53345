#include "core/widgets/spinner.h"

#include "app/theme/app_colors.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
bool g_animationsEnabled = true;
}

Spinner::Spinner(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_color(QColor::fromRgba(AppColors::primary))
    , m_animation(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(360.0);
    m_animation->setDuration(900);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_angle = v.toReal();
        update();
    });
}

void Spinner::setColor(const QColor& c)
{
    m_color = c;
    update();
}

void Spinner::setAnimationsEnabled(bool enabled)
{
    g_animationsEnabled = enabled;
}

bool Spinner::animationsEnabled()
{
    return g_animationsEnabled;
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = qMax<qreal>(2.0, m_diameter / 10.0);
    const QRectF r = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QColor track = m_color;
    track.setAlphaF(0.18);
    p.setPen(QPen(track, stroke));
    p.drawEllipse(r);
    p.setPen(QPen(m_color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in 1/16 degree, counter-clockwise; the arc turns clockwise.
    p.drawArc(r, qRound(-m_angle * 16) + 90 * 16, 100 * 16);
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (g_animationsEnabled) {
        m_animation->start();
    }
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_animation->stop();
}
