#pragma once

#include "production/entities/rental_unit.h"

#include <QList>
#include <QWidget>

class StatTile;

// Three counts over the loaded units, in a row that wraps: "Total", "Occupied" and "Vacant".
class UnitsSummaryStrip : public QWidget {
    Q_OBJECT
public:
    explicit UnitsSummaryStrip(const QList<RentalUnit>& units, QWidget* parent = nullptr);

    // Total, occupied, vacant.
    const QList<StatTile*>& tiles() const { return m_tiles; }

private:
    QList<StatTile*> m_tiles;
};
