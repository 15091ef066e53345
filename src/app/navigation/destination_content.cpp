#include "app/navigation/destination_content.h"

#include "app/navigation/destination_placeholder_page.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/properties/presentation/properties_screen.h"
#include "features/rent/presentation/rent_screen.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/tenants/presentation/tenants_screen.h"
#include "features/units/presentation/units_screen.h"

std::unique_ptr<Page> destinationContent(AppDestinationId destination, bool showTitle)
{
    switch (destination) {
    case AppDestinationId::dashboard:
        return std::make_unique<DashboardScreen>();
    case AppDestinationId::properties:
        return std::make_unique<PropertiesScreen>();
    case AppDestinationId::units:
        return std::make_unique<UnitsScreen>();
    case AppDestinationId::tenants:
        return std::make_unique<TenantsScreen>();
    case AppDestinationId::rent:
        return std::make_unique<RentScreen>();
    case AppDestinationId::reports:
        return std::make_unique<ReportsScreen>(showTitle);
    case AppDestinationId::settings:
        return std::make_unique<SettingsScreen>(showTitle);
    }
    // Only an identifier outside the enumeration gets here.
    return std::make_unique<DestinationPlaceholderPage>(destination);
}
