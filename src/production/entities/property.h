#pragma once

#include "production/entities/enumerations.h"

#include <QString>
#include <QtGlobal>

// A rental property with figures worked out from its embedded units and tenancies.
struct Property {
    QString id;
    QString name;
    PropertyType type = PropertyType::residential;
    QString location; // empty when none
    int totalUnits = 0;
    int occupiedUnits = 0;
    int vacantUnits = 0;
    qint64 monthlyRent = 0; // whole rupees
};
// Qt values and optionals of them: a long list of these grows by moving its memory.
Q_DECLARE_TYPEINFO(Property, Q_RELOCATABLE_TYPE);
