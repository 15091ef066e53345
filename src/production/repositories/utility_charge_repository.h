#pragma once

#include "production/entities/enumerations.h"
#include "production/entities/generation_results.h"
#include "production/entities/utility.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <optional>

// Utility bills of a unit. Failures are UtilityChargeFailure.
class UtilityChargeRepository {
public:
    virtual ~UtilityChargeRepository() = default;

    // The unit's bills of every tenancy (or of one utility), the latest period first; without a unit,
    // the bills of every unit of the workspace.
    virtual QCoro::Task<QList<UtilityCharge>> getCharges(QString workspaceId, std::optional<QString> unitId,
                                                         std::optional<UtilityType> utilityType = std::nullopt) = 0;
    // Stores a bill as entered: readings in thousandths of a unit, amounts in paise, no tenancy for
    // a vacant unit. The back end checks the total against the inputs.
    // A `requestKey` (production/repositories/request_key.h) becomes the booked bill's id: a try
    // whose key is booked already answers with that bill.
    virtual QCoro::Task<UtilityCharge>
    createCharge(QString workspaceId, QString unitId, std::optional<QString> tenancyId, UtilityType utilityType,
                 UtilityBillingMode billingMode, QDate periodStart, QDate periodEnd,
                 std::optional<qint64> previousReadingMilliUnits, std::optional<qint64> currentReadingMilliUnits,
                 std::optional<qint64> rateMinorUnits, std::optional<qint64> fixedChargeMinorUnits,
                 qint64 totalAmountMinorUnits, std::optional<QString> requestKey = std::nullopt) = 0;
    // Books the bills of configurations that bill themselves; one result per tenancy.
    virtual QCoro::Task<QList<UtilityChargeGenerationResult>> generateDueCharges(QString workspaceId) = 0;
};
