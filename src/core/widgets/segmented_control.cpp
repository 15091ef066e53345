#include "core/widgets/segmented_control.h"

#include "app/theme/app_colors.h"
#include "core/widgets/accessible_choice.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kHeight = 40;
constexpr qreal kRadius = 8;

// One segment; paints its own part of the outline so that only the outer corners are round.
class Segment : public QAbstractButton, public AccessibleChoice {
public:
    Segment(const QString& label, bool first, bool last, QWidget* parent)
        : QAbstractButton(parent)
        , m_first(first)
        , m_last(last)
    {
        setText(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        ensurePolished();
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        return {QFontMetrics(bold).horizontalAdvance(text()) + 32, kHeight};
    }

    Kind choiceKind() const override { return Kind::oneOfSeveral; }
    bool isChosen() const override { return isChecked(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, m_last ? -0.5 : 0.5, -0.5);
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(r, kRadius, kRadius);
        // Square off the inner corners.
        if (!m_first) {
            path.addRect(QRectF(r.left(), r.top(), r.width() / 2, r.height()));
        }
        if (!m_last) {
            path.addRect(QRectF(r.center().x(), r.top(), r.width() / 2, r.height()));
        }
        path = path.simplified();

        QColor fill = isChecked() ? StatusColors::primary.panelColor() : QColor(Qt::white);
        if (underMouse() && isEnabled() && !isChecked()) {
            fill = color(AppColors::fieldFill);
        }
        p.fillPath(path, fill);
        p.setPen(QPen(isChecked() ? StatusColors::primary.borderColor() : color(AppColors::border), 1));
        p.drawPath(path);
        if (hasFocus()) {
            p.setPen(QPen(color(AppColors::primary), 1.5));
            p.drawPath(path);
        }
        QFont f = font();
        f.setWeight(isChecked() ? QFont::DemiBold : QFont::Medium);
        p.setFont(f);
        QColor ink = isChecked() ? color(AppColors::primary) : color(AppColors::ink);
        if (!isEnabled()) {
            ink = color(AppColors::faint);
        }
        p.setPen(ink);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_first;
    bool m_last;
};

} // namespace

SegmentedControl::SegmentedControl(const QStringList& labels, int selected, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* segment = new Segment(labels.at(i), i == 0, i == labels.size() - 1, this);
        m_group->addButton(segment, i);
        m_segments.append(segment);
        row->addWidget(segment, 1);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::onClicked);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSelectedIndex(selected);
}

void SegmentedControl::setSelectedIndex(int index)
{
    if (index < 0 || index >= m_segments.size()) {
        return;
    }
    m_selected = index;
    m_segments.at(index)->setChecked(true);
}

void SegmentedControl::onClicked(int index)
{
    if (index == m_selected) {
        return;
    }
    m_selected = index;
    if (m_onChanged) {
        const std::function<void(int)> onChanged = m_onChanged;
        onChanged(index);
    }
}
