#pragma once

#include "features/rent/domain/tenancy_rent_breakdown.h"

#include <QList>
#include <QString>

// Which rows of the rent overview show: every row, or those whose worst status is the one chosen.
enum class RentStatusFilter { all, paid, pending, partial, overdue };

// The breakdowns that pass the status filter and the search text, in their order. The search text
// is trimmed and lower-cased and matches inside the tenant's full name, property name or unit label,
// ignoring case; an empty search passes everything. A breakdown without a worst status passes only
// `all`.
QList<TenancyRentBreakdown> filterRentBreakdowns(const QList<TenancyRentBreakdown>& breakdowns, RentStatusFilter filter,
                                                 const QString& searchText);

// What the list shows when the filter leaves nothing.
QString rentFilterEmptyMessage(RentStatusFilter filter);

// The filter chip's label: "All", "Paid", "Pending", "Partial", "Overdue".
QString rentFilterLabel(RentStatusFilter filter);
