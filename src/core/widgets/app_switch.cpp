/*
 * Paints a checkable button as a label with a track and knob at the right edge. QAbstractButton
 * holds the on/off state and toggles it on a click, so painting reads isChecked() and there is no
 * second copy to keep in step.
 */
#include "core/widgets/app_switch.h"

#include "app/theme/app_colors.h"
#include "core/widgets/elided_label.h"

#include <QPainter>

namespace {
constexpr int kSwitchHeight = 44;
constexpr int kTrackWidth = 40;
constexpr int kTrackHeight = 22;
constexpr int kSwitchGap = 12;
} // namespace

AppSwitch::AppSwitch(const QString& label, bool on, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(label);
    setCheckable(true);
    setChecked(on);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize AppSwitch::sizeHint() const
{
    // The same gap and track width are taken off again in paintEvent(), so at this width the label
    // is drawn uncut.
    return {fontMetrics().horizontalAdvance(text()) + kSwitchGap + kTrackWidth, kSwitchHeight};
}

QSize AppSwitch::minimumSizeHint() const
{
    return {kTrackWidth + kSwitchGap + fontMetrics().horizontalAdvance(QStringLiteral("…")), kSwitchHeight};
}

void AppSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(width() - kTrackWidth - 1, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const bool on = isChecked();
    QColor trackColor = on ? color(AppColors::primary) : color(AppColors::border);
    if (!isEnabled())
        trackColor.setAlphaF(0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor);
    p.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
    // The knob is 22 - 6 = 16 across with 3 pixels around it. For a track from 100 to 140 it
    // starts at 103 when off and at 140 - 3 - 16 = 121 when on.
    const qreal knob = kTrackHeight - 6;
    const qreal x = on ? track.right() - 3 - knob : track.left() + 3;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    if (hasFocus()) {
        p.setPen(QPen(color(AppColors::primary), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), kTrackHeight / 2.0 + 2, kTrackHeight / 2.0 + 2);
    }
    p.setPen(isEnabled() ? color(AppColors::ink) : color(AppColors::faint));
    const int textWidth = width() - kTrackWidth - kSwitchGap;
    p.drawText(QRect(0, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
               elideToWidth(fontMetrics(), text(), textWidth));
}
