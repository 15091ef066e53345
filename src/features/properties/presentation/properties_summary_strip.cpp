#include "features/properties/presentation/properties_summary_strip.h"

#include "app/theme/app_colors.h"
#include "core/widgets/app_card.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/stat_tile.h"

#include <QVBoxLayout>

namespace {
constexpr QRgb kBlue = 0xFF2563EB;
constexpr QRgb kGreen = 0xFF0D9457;
constexpr QRgb kGrey = 0xFF57606F;
} // namespace

PropertiesSummaryStrip::PropertiesSummaryStrip(const QList<Property>& properties, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("propertiesSummaryStrip"));
    int units = 0;
    int occupied = 0;
    int vacant = 0;
    for (const Property& property : properties) {
        units += property.totalUnits;
        occupied += property.occupiedUnits;
        vacant += property.vacantUnits;
    }
    struct Entry {
        const char* symbol;
        int value;
        const char* caption;
        QRgb colour;
    };
    const Entry entries[] = {
        {"apartment", static_cast<int>(properties.size()), "Properties", kBlue},
        {"door_front", units, "Units", kBlue},
        {"check_circle", occupied, "Occupied", kGreen},
        {"remove_circle_outline", vacant, "Vacant", kGrey},
    };
    auto* flow = new FlowLayout(this, 16, 16);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Entry& entry : entries) {
        auto* card = new AppCard(this, 16);
        auto* tile = new StatTile(QString::fromLatin1(entry.symbol), QString::number(entry.value),
                                  QString::fromLatin1(entry.caption), color(entry.colour));
        tile->setMinimumWidth(150);
        card->contentLayout()->addWidget(tile);
        flow->addWidget(card);
        m_tiles.append(tile);
    }
}
