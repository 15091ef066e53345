#include "core/widgets/linear_progress.h"

#include "app/theme/app_colors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

LinearProgress::LinearProgress(double fraction, QWidget* parent)
    : QWidget(parent)
    , m_color(color(AppColors::primary))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(8);
    setFraction(fraction);
}

void LinearProgress::setFraction(double fraction)
{
    m_fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    update();
}

void LinearProgress::setBarColor(const QColor& barColor)
{
    m_color = barColor;
    update();
}

void LinearProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    p.setBrush(color(AppColors::border));
    p.drawRoundedRect(track, radius, radius);
    if (m_fraction > 0) {
        QRectF filled = track;
        filled.setWidth(std::max(track.height(), track.width() * m_fraction));
        p.setBrush(m_color);
        p.drawRoundedRect(filled, radius, radius);
    }
}
