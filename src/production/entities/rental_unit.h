#pragma once

#include "production/entities/enumerations.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// A unit of a property, with its occupancy worked out from the embedded tenancies.
struct RentalUnit {
    QString id;
    QString propertyId;
    QString propertyName;
    PropertyType propertyType = PropertyType::residential;
    QString label;
    qint64 monthlyRent = 0; // listed rent, whole rupees
    UnitOccupancyStatus occupancy = UnitOccupancyStatus::vacant;
    std::optional<QString> tenantFullName;
    std::optional<QString> activeTenancyId;
};
