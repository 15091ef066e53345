#include "app/navigation/shell_navigation_intent.h"

ObservableValue<std::optional<AppDestinationId>>& ShellNavigationIntent::destination()
{
    static ObservableValue<std::optional<AppDestinationId>> value;
    return value;
}

ObservableValue<std::optional<QString>>& ShellNavigationIntent::unitsPropertyFilter()
{
    static ObservableValue<std::optional<QString>> value;
    return value;
}

void ShellNavigationIntent::goToUnits(const QString& propertyId)
{
    unitsPropertyFilter().set(propertyId);
    destination().set(AppDestinationId::units);
}
