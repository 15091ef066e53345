#pragma once

#include "core/widgets/app_card.h"
#include "features/reports/domain/report_area.h"

#include <functional>

// A tappable card of one report area: its symbol on a light blue tile, the title with the description
// under it, and a chevron at the right end.
class ReportAreaCard : public AppCard {
    Q_OBJECT
public:
    ReportAreaCard(ReportArea area, std::function<void()> onTap, QWidget* parent = nullptr);

    ReportArea area() const { return m_area; }

    // The symbol of each area.
    static QString symbolOf(ReportArea area);

private:
    ReportArea m_area;
};
