#include "app/navigation/app_destination.h"

#include <array>

namespace {

const std::array<AppDestination, 7>& destinations()
{
    static const std::array<AppDestination, 7> all{{
        {AppDestinationId::dashboard, QStringLiteral("Dashboard"), QStringLiteral("space_dashboard"),
         QStringLiteral("dashboard")},
        {AppDestinationId::properties, QStringLiteral("Properties"), QStringLiteral("domain"),
         QStringLiteral("apartment")},
        {AppDestinationId::units, QStringLiteral("Units"), QStringLiteral("sensor_door"), QStringLiteral("door_front")},
        {AppDestinationId::tenants, QStringLiteral("Tenants"), QStringLiteral("group"), QStringLiteral("groups")},
        {AppDestinationId::rent, QStringLiteral("Rent"), QStringLiteral("money"), QStringLiteral("payments")},
        {AppDestinationId::reports, QStringLiteral("Reports"), QStringLiteral("description"),
         QStringLiteral("summarize")},
        {AppDestinationId::settings, QStringLiteral("Settings"), QStringLiteral("settings_applications"),
         QStringLiteral("settings")},
    }};
    return all;
}

} // namespace

const AppDestination& appDestination(AppDestinationId id)
{
    return destinations()[static_cast<std::size_t>(id)];
}

QList<AppDestinationId> sidebarListDestinations()
{
    return {AppDestinationId::dashboard, AppDestinationId::properties, AppDestinationId::units,
            AppDestinationId::tenants,   AppDestinationId::rent,       AppDestinationId::reports};
}
