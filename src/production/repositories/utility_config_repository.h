#pragma once

#include "production/entities/enumerations.h"
#include "production/entities/utility.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <optional>

// A unit's set-up per utility. Failures are UtilityConfigFailure.
class UtilityConfigRepository {
public:
    virtual ~UtilityConfigRepository() = default;

    // The unit's configurations in use, newest first.
    virtual QCoro::Task<QList<UtilityConfig>> getConfigs(QString workspaceId, QString unitId) = 0;
    // A `requestKey` (production/repositories/request_key.h) becomes the new row's id: a try whose
    // key is stored already answers with that row.
    virtual QCoro::Task<UtilityConfig> createConfig(QString workspaceId, QString unitId, UtilityType utilityType,
                                                    UtilityBillingMode billingMode, std::optional<QString> meterNumber,
                                                    std::optional<qint64> defaultRateMinorUnits,
                                                    std::optional<qint64> defaultFixedChargeMinorUnits,
                                                    std::optional<QDate> autoBillStartDate,
                                                    std::optional<QString> requestKey = std::nullopt) = 0;
    // Replaces every setting but the utility type; an absent value clears it.
    virtual QCoro::Task<UtilityConfig> updateConfig(QString configId, UtilityBillingMode billingMode,
                                                    std::optional<QString> meterNumber,
                                                    std::optional<qint64> defaultRateMinorUnits,
                                                    std::optional<qint64> defaultFixedChargeMinorUnits,
                                                    std::optional<QDate> autoBillStartDate) = 0;
};
