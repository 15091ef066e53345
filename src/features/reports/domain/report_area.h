#pragma once

#include <QList>
#include <QString>

// The nine areas a report can be made of, in the order of the cards on the reports page.
enum class ReportArea {
    properties,
    units,
    tenants,
    tenancies,
    rentCharges,
    paymentsAndAllocations,
    electricity,
    water,
    securityDeposits,
};

// Every area, in order.
QList<ReportArea> allReportAreas();

QString reportAreaTitle(ReportArea area);
QString reportAreaDescription(ReportArea area);
