#include "core/widgets/stat_tile_row.h"

#include "app/theme/app_colors.h"
#include "core/widgets/app_card.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/stat_tile.h"

#include <QVBoxLayout>

QList<StatTile*> addStatTileRow(QWidget* strip, const QList<StatTileEntry>& entries)
{
    QList<StatTile*> tiles;
    auto* flow = new FlowLayout(strip, 16, 16);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const StatTileEntry& entry : entries) {
        auto* card = new AppCard(strip, 16);
        auto* tile = new StatTile(entry.symbol, QString::number(entry.value), entry.caption, color(entry.colour));
        tile->setMinimumWidth(150);
        card->contentLayout()->addWidget(tile);
        flow->addWidget(card);
        tiles.append(tile);
    }
    return tiles;
}
