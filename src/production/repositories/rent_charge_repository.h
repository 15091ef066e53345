#pragma once

#include "production/entities/generation_results.h"
#include "production/entities/rent_charge.h"
#include "production/repositories/rows_read.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <optional>

// The rent charges of a workspace's tenancies. Failures are RentChargeFailure.
class RentChargeRepository {
public:
    virtual ~RentChargeRepository() = default;

    // The workspace's charges (or one tenancy's), the latest due date first.
    virtual QCoro::Task<QList<RentCharge>>
    getRentCharges(QString workspaceId, std::optional<QString> tenancyId = std::nullopt, RowsRead rowsRead = {}) = 0;
    // A `requestKey` (production/repositories/request_key.h) becomes the booked charge's id: a try
    // whose key is booked already answers with that charge.
    virtual QCoro::Task<RentCharge> createRentCharge(QString workspaceId, QString tenancyId, qint64 amountMinorUnits,
                                                     QDate dueDate,
                                                     std::optional<QString> requestKey = std::nullopt) = 0;
    // Books the rent that has fallen due; one result per tenancy the back end looked at.
    virtual QCoro::Task<QList<RentChargeGenerationResult>> generateDueCharges(QString workspaceId) = 0;
};
