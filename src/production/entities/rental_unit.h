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
// Qt values and optionals of them: a long list of these grows by moving its memory.
Q_DECLARE_TYPEINFO(RentalUnit, Q_RELOCATABLE_TYPE);
