#include "features/utilities/presentation/utility_submit_handlers.h"

#include "production/repositories/utility_charge_repository.h"
#include "production/repositories/utility_config_repository.h"

// The callbacks are plain functions returning the repository's task, never coroutines of their own.
// Whoever awaits a call keeps the callback, and so the repository, until the call has ended.

UtilityChargeSubmit utilityChargeSubmitHandler(std::shared_ptr<UtilityChargeRepository> charges, QString workspaceId,
                                               QString unitId, std::optional<QString> tenancyId,
                                               UtilityType utilityType, UtilityBillingMode billingMode)
{
    return [repository = std::move(charges), workspaceId, unitId, tenancyId, utilityType,
            billingMode](UtilityChargeSubmission values) {
        return repository->createCharge(workspaceId, unitId, tenancyId, utilityType, billingMode, values.periodStart,
                                        values.periodEnd, values.previousReadingMilliUnits,
                                        values.currentReadingMilliUnits, values.rateMinorUnits,
                                        values.fixedChargeMinorUnits, values.totalAmountMinorUnits);
    };
}

UtilityConfigSubmit utilityConfigUpdateHandler(std::shared_ptr<UtilityConfigRepository> configs, QString configId)
{
    return [repository = std::move(configs), configId](UtilityConfigSubmission values) {
        return repository->updateConfig(configId, values.billingMode, values.meterNumber, values.defaultRateMinorUnits,
                                        values.defaultFixedChargeMinorUnits, values.autoBillStartDate);
    };
}

UtilityConfigSubmit utilityConfigCreateHandler(std::shared_ptr<UtilityConfigRepository> configs, QString workspaceId,
                                               QString unitId, UtilityType utilityType)
{
    return [repository = std::move(configs), workspaceId, unitId, utilityType](UtilityConfigSubmission values) {
        return repository->createConfig(workspaceId, unitId, utilityType, values.billingMode, values.meterNumber,
                                        values.defaultRateMinorUnits, values.defaultFixedChargeMinorUnits,
                                        values.autoBillStartDate);
    };
}
