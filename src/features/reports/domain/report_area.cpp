#include "features/reports/domain/report_area.h"

QList<ReportArea> allReportAreas()
{
    return {ReportArea::properties,  ReportArea::units,       ReportArea::tenants,
            ReportArea::tenancies,   ReportArea::rentCharges, ReportArea::paymentsAndAllocations,
            ReportArea::electricity, ReportArea::water,       ReportArea::securityDeposits};
}

QString reportAreaTitle(ReportArea area)
{
    switch (area) {
    case ReportArea::properties:
        return QStringLiteral("Properties");
    case ReportArea::units:
        return QStringLiteral("Units");
    case ReportArea::tenants:
        return QStringLiteral("Tenants");
    case ReportArea::tenancies:
        return QStringLiteral("Tenancies");
    case ReportArea::rentCharges:
        return QStringLiteral("Rent Charges");
    case ReportArea::paymentsAndAllocations:
        return QStringLiteral("Payments / Allocations");
    case ReportArea::electricity:
        return QStringLiteral("Electricity");
    case ReportArea::water:
        return QStringLiteral("Water");
    case ReportArea::securityDeposits:
        return QStringLiteral("Security Deposits");
    }
    return {};
}

QString reportAreaDescription(ReportArea area)
{
    switch (area) {
    case ReportArea::properties:
        return QStringLiteral("Every property in your portfolio.");
    case ReportArea::units:
        return QStringLiteral("Every unit, its property, and occupancy.");
    case ReportArea::tenants:
        return QStringLiteral("Every tenant on record.");
    case ReportArea::tenancies:
        return QStringLiteral("Every tenancy — dates, agreed rent, state.");
    case ReportArea::rentCharges:
        return QStringLiteral("Every rent charge and its current status.");
    case ReportArea::paymentsAndAllocations:
        return QStringLiteral("Every payment and exactly how it was applied.");
    case ReportArea::electricity:
        return QStringLiteral("Every electricity bill on record.");
    case ReportArea::water:
        return QStringLiteral("Every water bill on record.");
    case ReportArea::securityDeposits:
        return QStringLiteral("Every security deposit and its transaction history.");
    }
    return {};
}
