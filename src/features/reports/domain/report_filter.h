#pragma once

#include "features/reports/domain/report_area.h"

#include <QDate>
#include <QString>

#include <optional>

// What the user narrowed a report to; a field that is not set lets every row through. Both date
// bounds are inclusive.
struct ReportFilter {
    std::optional<QString> propertyId;
    std::optional<QString> unitId;
    std::optional<QString> tenantId;
    std::optional<QDate> from;
    std::optional<QDate> to;

    // Whether the calendar day of `date` lies within the bounds that are set.
    bool matchesDate(const QDate& date) const;
};

// Which filters an area offers, and the caption of its date range.
struct ReportFilterCapability {
    bool property = false;
    bool unit = false;
    bool tenant = false;
    bool dateRange = false;
    std::optional<QString> dateCaption;

    bool offersAny() const { return property || unit || tenant || dateRange; }

    static ReportFilterCapability of(ReportArea area);
};
