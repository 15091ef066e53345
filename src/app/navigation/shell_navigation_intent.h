#pragma once

#include "app/navigation/app_destination.h"
#include "app/navigation/observable_value.h"

#include <QString>

#include <optional>

// Process-wide requests to the shell, made by any page. Holder of static members only.
class ShellNavigationIntent {
public:
    ShellNavigationIntent() = delete;

    // A request to switch destination; the shell takes it and sets it back to none.
    static ObservableValue<std::optional<AppDestinationId>>& destination();
    // The property by which the units page filters on its next start; read and cleared by that page.
    static ObservableValue<std::optional<QString>>& unitsPropertyFilter();

    // The units page filtered by `propertyId`: the filter first, then the destination.
    static void goToUnits(const QString& propertyId);
};
