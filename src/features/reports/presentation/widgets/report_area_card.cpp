#include "features/reports/presentation/widgets/report_area_card.h"

#include "app/theme/app_colors.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kTile = 40;

} // namespace

QString ReportAreaCard::symbolOf(ReportArea area)
{
    switch (area) {
    case ReportArea::properties:
        return QStringLiteral("apartment");
    case ReportArea::units:
        return QStringLiteral("door_front");
    case ReportArea::tenants:
        return QStringLiteral("groups");
    case ReportArea::tenancies:
        return QStringLiteral("description");
    case ReportArea::rentCharges:
        return QStringLiteral("receipt_long");
    case ReportArea::paymentsAndAllocations:
        return QStringLiteral("payments");
    case ReportArea::electricity:
        return QStringLiteral("bolt");
    case ReportArea::water:
        return QStringLiteral("water_drop");
    case ReportArea::securityDeposits:
        return QStringLiteral("shield");
    }
    return {};
}

ReportAreaCard::ReportAreaCard(ReportArea area, std::function<void()> onTap, QWidget* parent)
    : AppCard(parent, 14)
    , m_area(area)
{
    setObjectName(QStringLiteral("reportAreaCard"));
    auto* row = new QHBoxLayout;
    row->setSpacing(14);

    auto* tile = new QLabel;
    tile->setFixedSize(kTile, kTile);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 10px;").arg(StatusColors::primary.panelColor().name()));
    tile->setPixmap(Icons::pixmap(symbolOf(area), color(AppColors::primary), 22, devicePixelRatioF()));
    row->addWidget(tile, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new ElidedLabel(reportAreaTitle(area));
    title->setObjectName(QStringLiteral("reportAreaTitle"));
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(color(AppColors::ink).name()));
    auto* description = new ElidedLabel(reportAreaDescription(area));
    description->setObjectName(QStringLiteral("reportAreaDescription"));
    description->setStyleSheet(QStringLiteral("color: %1;").arg(color(AppColors::muted).name()));
    texts->addWidget(title);
    texts->addWidget(description);
    row->addLayout(texts, 1);

    auto* chevron = new QLabel;
    chevron->setPixmap(
        Icons::pixmap(QStringLiteral("chevron_right"), color(AppColors::faint), 22, devicePixelRatioF()));
    row->addWidget(chevron, 0, Qt::AlignVCenter);

    contentLayout()->addLayout(row);
    setTapAction(std::move(onTap));
}
