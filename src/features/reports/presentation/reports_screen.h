#pragma once

#include "features/reports/domain/report_area.h"
#include "platform/ui/page.h"

// The page of the Reports destination: one card per report area; a card opens that area's report page.
class ReportsScreen : public Page {
    Q_OBJECT
public:
    explicit ReportsScreen(bool showTitle = true, QWidget* parent = nullptr);

    bool showTitle() const { return m_showTitle; }

private:
    void open(ReportArea area);

    bool m_showTitle;
};
