#include "features/utilities/presentation/utility_submit_handlers.h"

#include "production/repositories/request_key.h"
#include "production/repositories/utility_charge_repository.h"
#include "production/repositories/utility_config_repository.h"

// The callbacks are plain functions returning the repository's task, never coroutines of their own.
// Whoever awaits a call keeps the callback, and so the repository, until the call has ended. A
// callback holds the key of the one bill or configuration it stores, sent with every try of it.

UtilityChargeSubmit utilityChargeSubmitHandler(std::shared_ptr<UtilityChargeRepository> charges, QString workspaceId,
                                               QString unitId, std::optional<QString> tenancyId,
                                               UtilityType utilityType, UtilityBillingMode billingMode)
{
    return [repository = std::move(charges), workspaceId, unitId, tenancyId, utilityType, billingMode,
            key = newRequestKey()](UtilityBillFigures values) {
        return repository->createCharge(workspaceId, unitId, tenancyId, utilityType, billingMode, values.periodStart,
                                        values.periodEnd, values.previousReadingMilliUnits,
                                        values.currentReadingMilliUnits, values.rateMinorUnits,
                                        values.fixedChargeMinorUnits, values.totalAmountMinorUnits, key);
    };
}

UtilityConfigSubmit utilityConfigUpdateHandler(std::shared_ptr<UtilityConfigRepository> configs, QString configId)
{
    return [repository = std::move(configs), configId](UtilityConfigSettings values) {
        return repository->updateConfig(configId, values.billingMode, values.meterNumber, values.defaultRateMinorUnits,
                                        values.defaultFixedChargeMinorUnits, values.autoBillStartDate);
    };
}

UtilityConfigSubmit utilityConfigCreateHandler(std::shared_ptr<UtilityConfigRepository> configs, QString workspaceId,
                                               QString unitId, UtilityType utilityType)
{
    return [repository = std::move(configs), workspaceId, unitId, utilityType,
            key = newRequestKey()](UtilityConfigSettings values) {
        return repository->createConfig(workspaceId, unitId, utilityType, values.billingMode, values.meterNumber,
                                        values.defaultRateMinorUnits, values.defaultFixedChargeMinorUnits,
                                        values.autoBillStartDate, key);
    };
}
