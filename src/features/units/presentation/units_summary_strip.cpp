#include "features/units/presentation/units_summary_strip.h"

#include "app/theme/app_colors.h"
#include "core/widgets/stat_tile_row.h"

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
    m_tiles = addStatTileRow(
        this, {
                  {QStringLiteral("door_front"), units.size(), QStringLiteral("Total"), AppColors::primary},
                  {QStringLiteral("check_circle"), occupied, QStringLiteral("Occupied"), AppColors::success},
                  {QStringLiteral("remove_circle_outline"), vacant, QStringLiteral("Vacant"), AppColors::neutral},
              });
}
