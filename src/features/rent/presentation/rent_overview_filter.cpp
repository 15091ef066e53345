#include "features/rent/presentation/rent_overview_filter.h"

namespace {

bool passesStatus(const TenancyRentBreakdown& breakdown, RentStatusFilter filter)
{
    if (filter == RentStatusFilter::all)
        return true;
    if (!breakdown.worstStatus)
        return false;
    switch (*breakdown.worstStatus) {
    case RentChargeStatus::paid:
        return filter == RentStatusFilter::paid;
    case RentChargeStatus::pending:
        return filter == RentStatusFilter::pending;
    case RentChargeStatus::partial:
        return filter == RentStatusFilter::partial;
    case RentChargeStatus::overdue:
        return filter == RentStatusFilter::overdue;
    }
    return false;
}

bool contains(const std::optional<QString>& text, const QString& query)
{
    return text && text->toLower().contains(query);
}

bool passesSearch(const TenancyRentBreakdown& breakdown, const QString& query)
{
    if (query.isEmpty())
        return true;
    const Tenant& tenant = breakdown.tenant;
    return tenant.fullName.toLower().contains(query) || contains(tenant.propertyName, query) ||
           contains(tenant.unitLabel, query);
}

} // namespace

QList<TenancyRentBreakdown> filterRentBreakdowns(const QList<TenancyRentBreakdown>& breakdowns, RentStatusFilter filter,
                                                 const QString& searchText)
{
    const QString query = searchText.trimmed().toLower();
    QList<TenancyRentBreakdown> shown;
    for (const TenancyRentBreakdown& breakdown : breakdowns) {
        if (passesStatus(breakdown, filter) && passesSearch(breakdown, query))
            shown.append(breakdown);
    }
    return shown;
}

QString rentFilterEmptyMessage(RentStatusFilter filter)
{
    switch (filter) {
    case RentStatusFilter::overdue:
        return QStringLiteral("No overdue rent 🎉");
    case RentStatusFilter::pending:
        return QStringLiteral("No pending payments.");
    case RentStatusFilter::partial:
        return QStringLiteral("No partial payments.");
    case RentStatusFilter::paid:
    case RentStatusFilter::all:
        return QStringLiteral("No matching rent records.");
    }
    return {};
}

QString rentFilterLabel(RentStatusFilter filter)
{
    switch (filter) {
    case RentStatusFilter::all:
        return QStringLiteral("All");
    case RentStatusFilter::paid:
        return QStringLiteral("Paid");
    case RentStatusFilter::pending:
        return QStringLiteral("Pending");
    case RentStatusFilter::partial:
        return QStringLiteral("Partial");
    case RentStatusFilter::overdue:
        return QStringLiteral("Overdue");
    }
    return {};
}
