// The tour's states of the reports: the list of report areas and a report's page.

#include "tour_states.h"

#include "features/reports/presentation/report_detail_screen.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/reports/presentation/widgets/report_area_card.h"
#include "tour_stage.h"

#include <QAbstractButton>

namespace {

void report(TourStage& s, ReportArea area, BackendGate::Mode mode = BackendGate::Mode::pass)
{
    auto* reports = requirePage<ReportsScreen>(s.showDestination(AppDestinationId::reports));
    ReportAreaCard* card = nullptr;
    for (ReportAreaCard* candidate : reports->findChildren<ReportAreaCard*>()) {
        if (candidate->area() == area)
            card = candidate;
    }
    s.open([&s, card] { s.press(card); }, mode);
}

} // namespace

void addReportStates(QList<TourState>& states)
{
    const TourWorkspace many = TourWorkspace::many;
    addState(states, "reports", "shown", many, [](TourStage& s) { s.showDestination(AppDestinationId::reports); });
    const QList<std::pair<const char*, ReportArea>> areas = {
        {"payments", ReportArea::paymentsAndAllocations},
        {"electricity", ReportArea::electricity},
        {"security-deposits", ReportArea::securityDeposits},
    };
    for (const auto& [state, area] : areas)
        addState(states, "report", state, many, [area](TourStage& s) { report(s, area); });
    addState(states, "report", "custom-range", many, [](TourStage& s) {
        report(s, ReportArea::rentCharges);
        s.press(s.button(QStringLiteral("Custom range")));
        s.press(s.button(QStringLiteral("Excel (.xlsx)")));
    });
    addState(states, "report", "loading", many,
             [](TourStage& s) { report(s, ReportArea::rentCharges, BackendGate::Mode::hold); });
    addState(states, "report", "load-error", many,
             [](TourStage& s) { report(s, ReportArea::rentCharges, BackendGate::Mode::refuse); });
}
