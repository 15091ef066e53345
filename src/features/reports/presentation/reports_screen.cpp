#include "features/reports/presentation/reports_screen.h"

#include "core/widgets/max_width_column.h"
#include "core/widgets/page_header.h"
#include "features/reports/export/report_exporter.h"
#include "features/reports/presentation/report_detail_screen.h"
#include "features/reports/presentation/widgets/report_area_card.h"
#include "platform/ui/navigator.h"

#include <QVBoxLayout>

ReportsScreen::ReportsScreen(bool showTitle, QWidget* parent)
    : Page(parent)
    , m_showTitle(showTitle)
{
    setObjectName(QStringLiteral("reportsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new MaxWidthColumn(1100, nullptr, 28);
    QVBoxLayout* column = scroll->columnLayout();
    column->setSpacing(8);
    column->addWidget(new PageHeader(QStringLiteral("Reports & Export"),
                                     QStringLiteral("Export your real portfolio data as PDF, Excel, or CSV."),
                                     showTitle));
    column->addSpacing(8);
    for (ReportArea area : allReportAreas())
        column->addWidget(new ReportAreaCard(area, [this, area] { open(area); }));
    column->addStretch(1);
    layout->addWidget(scroll);
}

void ReportsScreen::open(ReportArea area)
{
    if (Navigator* stack = navigator())
        stack->push<bool>(std::make_unique<ReportDetailScreen>(area, &exportReport));
}
