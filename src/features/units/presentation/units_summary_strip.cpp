#include "features/units/presentation/units_summary_strip.h"

#include "app/theme/app_colors.h"
#include "core/widgets/app_card.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/stat_tile.h"

namespace {
constexpr QRgb kBlue = 0xFF2563EB;
constexpr QRgb kGreen = 0xFF0D9457;
constexpr QRgb kGrey = 0xFF57606F;
} // namespace

UnitsSummaryStrip::UnitsSummaryStrip(const QList<RentalUnit>& units, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("unitsSummaryStrip"));
    int occupied = 0;
    int vacant = 0;
    for (const RentalUnit& unit : units) {
        if (unit.occupancy == UnitOccupancyStatus::occupied) {
            ++occupied;
        } else {
            ++vacant;
        }
    }
    struct Entry {
        const char* symbol;
        qsizetype value;
        const char* caption;
        QRgb colour;
    };
    const Entry entries[] = {
        {"door_front", units.size(), "Total", kBlue},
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
