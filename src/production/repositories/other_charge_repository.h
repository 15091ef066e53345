#pragma once

#include "production/entities/other_charge.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <QCoro/QCoroTask>

// One-off charges of a tenancy. Failures are OtherChargeFailure.
class OtherChargeRepository {
public:
    virtual ~OtherChargeRepository() = default;

    // The workspace's charges (or one tenancy's), the latest charge date first.
    virtual QCoro::Task<QList<OtherCharge>> getCharges(QString workspaceId,
                                                       std::optional<QString> tenancyId = std::nullopt) = 0;
    // A `requestKey` (production/repositories/request_key.h) becomes the booked charge's id: a try
    // whose key is booked already answers with that charge.
    virtual QCoro::Task<OtherCharge> createOtherCharge(QString workspaceId, QString tenancyId, QString description,
                                                       qint64 amountMinorUnits, QDate chargeDate,
                                                       std::optional<QString> requestKey = std::nullopt) = 0;
};
