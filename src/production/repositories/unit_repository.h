#pragma once

#include "production/entities/rental_unit.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The workspace's units, each with its property and its occupancy. Rents are whole rupees.
// Failures are UnitFailure.
class UnitRepository {
public:
    virtual ~UnitRepository() = default;

    // The units not archived, newest first; only those of `propertyId` when it is given.
    virtual QCoro::Task<QList<RentalUnit>> getUnits(QString workspaceId,
                                                    std::optional<QString> propertyId = std::nullopt) = 0;
    // Archived units too; nothing when there is no such unit.
    virtual QCoro::Task<std::optional<RentalUnit>> getUnit(QString unitId) = 0;
    // A `requestKey` (production/repositories/request_key.h) becomes the new row's id: a try whose
    // key is stored already answers with that row.
    virtual QCoro::Task<RentalUnit> createUnit(QString label, qint64 monthlyRent, QString propertyId,
                                               QString workspaceId,
                                               std::optional<QString> requestKey = std::nullopt) = 0;
    virtual QCoro::Task<RentalUnit> updateUnit(QString unitId, QString label, qint64 monthlyRent) = 0;
    // Takes the unit out of the lists; nothing is deleted.
    virtual QCoro::Task<void> archiveUnit(QString unitId) = 0;
};
