#include "features/dashboard/presentation/unit_status_card.h"

#include "app/theme/app_colors.h"
#include "core/widgets/app_section_header.h"
#include "core/widgets/label_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The occupancy bar: the parts side by side, each as wide as its share of the weights.
class OccupancyBar : public QWidget {
public:
    explicit OccupancyBar(QList<UnitStatusCard::Segment> segments)
        : m_segments(std::move(segments))
    {
        setObjectName(QStringLiteral("occupancyBar"));
        setFixedHeight(12);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track = rect();
        QPainterPath clip;
        clip.addRoundedRect(track, track.height() / 2, track.height() / 2);
        painter.setClipPath(clip);
        painter.fillRect(track, color(AppColors::border));
        int total = 0;
        for (const UnitStatusCard::Segment& segment : m_segments) {
            total += segment.weight;
        }
        if (total <= 0) {
            return;
        }
        qreal x = track.left();
        for (const UnitStatusCard::Segment& segment : m_segments) {
            const qreal width = track.width() * segment.weight / total;
            painter.fillRect(QRectF(x, track.top(), width, track.height()), segment.color);
            x += width;
        }
    }

private:
    QList<UnitStatusCard::Segment> m_segments;
};

QWidget* legendRow(const QString& label, const QString& value, std::optional<QColor> dot)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("unitLegend"));
    row->setProperty("label", label);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (dot) {
        auto* mark = new QLabel;
        mark->setFixedSize(10, 10);
        mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(dot->name()));
        layout->addWidget(mark);
    }
    auto* name = new QLabel(label);
    setTextColor(name, color(AppColors::muted));
    auto* figure = new QLabel(value);
    figure->setObjectName(QStringLiteral("unitLegendValue"));
    setFontStyle(figure, QFont::DemiBold);
    setTextColor(figure, color(AppColors::ink));
    layout->addWidget(name);
    layout->addStretch(1);
    layout->addWidget(figure);
    return row;
}

} // namespace

UnitStatusCard::UnitStatusCard(const DashboardSummary& summary, QWidget* parent)
    : AppCard(parent, 20)
{
    setObjectName(QStringLiteral("unitStatusCard"));
    contentLayout()->setSpacing(16);
    contentLayout()->addWidget(new AppSectionHeader(QStringLiteral("Unit Status")));

    const int total = summary.totalUnits;
    if (total > 0) {
        if (summary.occupiedUnits > 0) {
            m_segments.append({summary.occupiedUnits, color(AppColors::success)});
        }
        if (summary.vacantUnits > 0) {
            m_segments.append({summary.vacantUnits, color(AppColors::faint)});
        }
    }
    contentLayout()->addWidget(new OccupancyBar(m_segments));

    const int occupiedPercent = total > 0 ? static_cast<int>(std::round(100.0 * summary.occupiedUnits / total)) : 0;
    const int vacantPercent = total > 0 ? 100 - occupiedPercent : 0;
    const QString separator = QStringLiteral(" • ");
    auto* legends = new QVBoxLayout;
    legends->setSpacing(10);
    legends->addWidget(legendRow(QStringLiteral("Total"), QString::number(total), std::nullopt));
    legends->addWidget(legendRow(QStringLiteral("Occupied"),
                                 QString::number(summary.occupiedUnits) + separator + QString::number(occupiedPercent) +
                                     QLatin1Char('%'),
                                 color(AppColors::success)));
    legends->addWidget(
        legendRow(QStringLiteral("Vacant"),
                  QString::number(summary.vacantUnits) + separator + QString::number(vacantPercent) + QLatin1Char('%'),
                  color(AppColors::neutral)));
    contentLayout()->addLayout(legends);
    contentLayout()->addStretch(1);
}

QString UnitStatusCard::legend(const QString& label) const
{
    for (QWidget* row : findChildren<QWidget*>(QStringLiteral("unitLegend"))) {
        if (row->property("label").toString() == label) {
            return row->findChild<QLabel*>(QStringLiteral("unitLegendValue"))->text();
        }
    }
    return {};
}
