#pragma once

#include "production/entities/property.h"

#include <QList>
#include <QWidget>

class StatTile;

// The counts over every loaded property, whatever the filters show: properties, units, occupied
// and vacant, as tiles in a row that wraps.
class PropertiesSummaryStrip : public QWidget {
    Q_OBJECT
public:
    explicit PropertiesSummaryStrip(const QList<Property>& properties, QWidget* parent = nullptr);

    // Properties, Units, Occupied, Vacant.
    QList<StatTile*> tiles() const { return m_tiles; }

private:
    QList<StatTile*> m_tiles;
};
