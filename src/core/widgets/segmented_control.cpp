#include "core/widgets/segmented_control.h"

#include "app/theme/app_colors.h"
#include "core/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kHeight = 40;
constexpr int kPaddingX = 16;
constexpr qreal kRadius = 8;

// One segment; it paints its share of the outline, rounded at the row's ends.
class Segment : public QAbstractButton {
public:
    Segment(const QString& label, bool first, bool last, QWidget* parent)
        : QAbstractButton(parent)
        , m_first(first)
        , m_last(last)
    {
        setText(label);
        setCheckable(true);
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        return {QFontMetrics(bold).horizontalAdvance(text()) + 2 * kPaddingX, kHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, m_last ? -0.5 : 0, -0.5);
        QPainterPath path;
        const qreal left = m_first ? kRadius : 0;
        const qreal right = m_last ? kRadius : 0;
        path.moveTo(r.left() + left, r.top());
        path.lineTo(r.right() - right, r.top());
        if (right > 0)
            path.quadTo(r.topRight(), QPointF(r.right(), r.top() + right));
        path.lineTo(r.right(), r.bottom() - right);
        if (right > 0)
            path.quadTo(r.bottomRight(), QPointF(r.right() - right, r.bottom()));
        path.lineTo(r.left() + left, r.bottom());
        if (left > 0)
            path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - left));
        path.lineTo(r.left(), r.top() + left);
        if (left > 0)
            path.quadTo(r.topLeft(), QPointF(r.left() + left, r.top()));
        path.closeSubpath();

        const bool on = isChecked();
        QColor fill = on ? StatusColors::primary.panelColor() : QColor(Qt::white);
        if (underMouse() && isEnabled() && !on)
            fill = color(AppColors::fieldFill);
        p.setPen(QPen(color(AppColors::border), 1));
        p.setBrush(fill);
        p.drawPath(path);
        if (hasFocus()) {
            p.setPen(QPen(color(AppColors::primary), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        QColor ink = on ? color(AppColors::primary) : color(AppColors::ink);
        if (!isEnabled())
            ink = color(AppColors::faint);
        QFont f = font();
        f.setWeight(on ? QFont::DemiBold : QFont::Medium);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(rect(), Qt::AlignCenter, elideToWidth(QFontMetrics(f), text(), width() - 2 * kPaddingX));
    }

private:
    bool m_first;
    bool m_last;
};

} // namespace

SegmentedControl::SegmentedControl(const QStringList& labels, int selected, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* segment = new Segment(labels[i], i == 0, i == labels.size() - 1, this);
        segment->setObjectName(QStringLiteral("segment%1").arg(i));
        connect(segment, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        row->addWidget(segment);
        m_segments.append(segment);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSelectedIndex(selected);
}

void SegmentedControl::setSelectedIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    m_selected = index;
    for (int i = 0; i < count(); ++i)
        m_segments[i]->setChecked(i == index);
}

void SegmentedControl::choose(int index)
{
    const bool changed = index != m_selected;
    setSelectedIndex(index); // a click on the selected segment keeps it selected
    if (changed && m_onChanged) {
        const std::function<void(int)> onChanged = m_onChanged;
        onChanged(index);
    }
}
