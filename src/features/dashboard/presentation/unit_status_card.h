#pragma once

#include "core/widgets/app_card.h"
#include "features/dashboard/domain/dashboard_data.h"

#include <QColor>
#include <QList>

// "Unit Status": a bar split into the occupied (success colour) and vacant (grey) shares of the
// units, empty and pale grey without units, and the legends Total, Occupied and Vacant.
class UnitStatusCard : public AppCard {
    Q_OBJECT
public:
    // One part of the bar: its weight and colour.
    struct Segment {
        int weight;
        QColor color;
    };

    explicit UnitStatusCard(const DashboardSummary& summary, QWidget* parent = nullptr);

    // The parts of the bar, left to right; none without units.
    const QList<Segment>& segments() const { return m_segments; }
    // The value of a legend ("Total", "Occupied", "Vacant"), e.g. "2 • 67%".
    QString legend(const QString& label) const;

private:
    QList<Segment> m_segments;
};
