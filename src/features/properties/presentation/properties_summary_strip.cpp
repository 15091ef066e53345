#include "features/properties/presentation/properties_summary_strip.h"

#include "app/theme/app_colors.h"
#include "core/widgets/stat_tile_row.h"

PropertiesSummaryStrip::PropertiesSummaryStrip(const QList<Property>& properties, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("propertiesSummaryStrip"));
    int units = 0;
    int occupied = 0;
    int vacant = 0;
    for (const Property& property : properties) {
        units += property.totalUnits;
        occupied += property.occupiedUnits;
        vacant += property.vacantUnits;
    }
    m_tiles = addStatTileRow(
        this, {
                  {QStringLiteral("apartment"), properties.size(), QStringLiteral("Properties"), AppColors::primary},
                  {QStringLiteral("door_front"), units, QStringLiteral("Units"), AppColors::primary},
                  {QStringLiteral("check_circle"), occupied, QStringLiteral("Occupied"), AppColors::success},
                  {QStringLiteral("remove_circle_outline"), vacant, QStringLiteral("Vacant"), AppColors::neutral},
              });
}
