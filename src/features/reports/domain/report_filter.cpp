/*
 * Tests a date against the optional bounds of a report filter, and gives for each report area the
 * filters it offers and the caption of its date range.
 */
#include "features/reports/domain/report_filter.h"

bool ReportFilter::matchesDate(const QDate& date) const
{
    if (from && date < *from)
        return false;
    if (to && date > *to)
        return false;
    return true;
}

ReportFilterCapability ReportFilterCapability::of(ReportArea area)
{
    switch (area) {
    case ReportArea::properties:
        return {};
    case ReportArea::units:
        // The values follow the order of the fields: property, unit, tenant, dateRange,
        // dateCaption. Units can thus be narrowed by property alone.
        return {true, false, false, false, std::nullopt};
    case ReportArea::tenants:
        return {true, true, false, false, std::nullopt};
    case ReportArea::tenancies:
        return {true, true, true, true, QStringLiteral("Start date")};
    case ReportArea::rentCharges:
        return {true, true, true, true, QStringLiteral("Due date")};
    case ReportArea::paymentsAndAllocations:
        return {true, true, true, true, QStringLiteral("Paid date")};
    case ReportArea::electricity:
    case ReportArea::water:
        return {true, true, false, true, QStringLiteral("Billing period")};
    case ReportArea::securityDeposits:
        return {true, true, true, false, std::nullopt};
    }
    // Each area named above returns inside the switch; any other value offers no filter, as
    // properties does.
    return {};
}
