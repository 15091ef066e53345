#include "core/widgets/linear_progress.h"

#include "app/theme/app_colors.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
// The track behind the filled part.
constexpr QRgb kTrack = 0xFFEEF1F5;
} // namespace

LinearProgress::LinearProgress(double value, const QColor& fill, QWidget* parent, int thickness)
    : QWidget(parent)
    , m_value(value)
    , m_color(fill.isValid() ? fill : ::color(AppColors::primary))
    , m_thickness(thickness) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LinearProgress::setValue(double value) {
    m_value = value;
    update();
}

double LinearProgress::filled() const {
    if (std::isnan(m_value)) {
        return 0;
    }
    return qBound(0.0, m_value, 1.0);
}

void LinearProgress::setColor(const QColor& fill) {
    m_color = fill;
    update();
}

QSize LinearProgress::sizeHint() const {
    return {120, m_thickness};
}

QSize LinearProgress::minimumSizeHint() const {
    return {m_thickness, m_thickness};
}

void LinearProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - m_thickness) / 2.0, width(), m_thickness);
    const qreal radius = m_thickness / 2.0;
    QPainterPath clip;
    clip.addRoundedRect(track, radius, radius);
    painter.setClipPath(clip);
    painter.fillRect(track, ::color(kTrack));
    const double share = filled();
    if (share > 0) {
        QRectF bar = track;
        bar.setWidth(track.width() * share);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(bar, radius, radius);
    }
}
