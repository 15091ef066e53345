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
