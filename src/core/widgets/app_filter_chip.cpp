/*
 * Paints a pill-shaped button whose look follows a selection set from outside. setSelected() keeps
 * m_selected, the checked state, the font weight and the "selected" property in step, and
 * paintEvent() draws from m_selected and the font. A click runs the tap action and leaves the
 * selection as it was until setSelected() is called.
 */
#include "core/widgets/app_filter_chip.h"

#include "app/theme/app_colors.h"

#include "core/widgets/elided_label.h"

#include <QPainter>

namespace {
constexpr int kHeight = 36;
constexpr int kPaddingX = 16;
} // namespace

AppFilterChip::AppFilterChip(const QString& label, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , m_selected(selected)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Has to come before setSelected(): setChecked() does nothing on a button that is not
    // checkable.
    setCheckable(true);
    setSelected(selected);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action) {
            // The copy keeps the running action alive even if it sets another action or deletes
            // the chip.
            const std::function<void()> action = m_action;
            action();
        }
    });
}

void AppFilterChip::setSelected(bool selected)
{
    m_selected = selected;
    setChecked(selected);
    QFont f = font();
    f.setWeight(selected ? QFont::DemiBold : QFont::Medium);
    setFont(f);
    setProperty("selected", selected);
    updateGeometry();
    update();
}

void AppFilterChip::setTapAction(std::function<void()> action)
{
    m_action = std::move(action);
}

QSize AppFilterChip::sizeHint() const
{
    ensurePolished();
    // Measured in semi-bold whichever weight is shown, so selecting a chip does not change its
    // width. A label 50 pixels wide gives 50 + 2 * 16 = 82.
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    return {QFontMetrics(bold).horizontalAdvance(text()) + 2 * kPaddingX, kHeight};
}

void AppFilterChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    QColor fill = m_selected ? color(AppColors::primary) : QColor(Qt::white);
    if (underMouse() && isEnabled()) {
        fill = m_selected ? fill.darker(110) : color(AppColors::fieldFill);
    }
    p.setPen(QPen(m_selected ? color(AppColors::primary) : color(AppColors::border), 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    if (hasFocus()) {
        p.setPen(QPen(color(m_selected ? AppColors::navy : AppColors::primary), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    p.setPen(m_selected ? QColor(Qt::white) : color(AppColors::muted));
    p.setFont(font());
    const QString label = elideToWidth(fontMetrics(), text(), width() - 2 * kPaddingX);
    p.drawText(rect(), Qt::AlignCenter, label);
}
