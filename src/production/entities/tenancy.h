#pragma once

#include "production/entities/enumerations.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>

// A tenant's occupation of a unit.
struct Tenancy {
    QString id;
    QString unitId;
    QString tenantId;
    QDate startDate;
    std::optional<QDate> endDate;
    qint64 agreedRentMinorUnits = 0;
    TenancyState state = TenancyState::active;
};
// Qt values and optionals of them: a long list of these grows by moving its memory.
Q_DECLARE_TYPEINFO(Tenancy, Q_RELOCATABLE_TYPE);
