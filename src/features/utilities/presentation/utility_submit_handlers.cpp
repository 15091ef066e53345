#include "features/utilities/presentation/utility_submit_handlers.h"

#include "production/repositories/utility_charge_repository.h"
#include "production/repositories/utility_config_repository.h"

// The callbacks are plain functions returning the repository's task, never coroutines of their
// own: their captures need not outlive the call.

UtilityChargeSubmit utilityChargeSubmitHandler(UtilityChargeRepository& charges, QString workspaceId,
                                               QString unitId, std::optional<QString> tenancyId,
                                               UtilityType utilityType, UtilityBillingMode billingMode) {
    UtilityChargeRepository* repository = &charges;
    return [repository, workspaceId, unitId, tenancyId, utilityType,
            billingMode](UtilityChargeSubmission values) {
        return repository->createCharge(
            workspaceId, unitId, tenancyId, utilityType, billingMode, values.periodStart, values.periodEnd,
            values.previousReadingMilliUnits, values.currentReadingMilliUnits, values.rateMinorUnits,
            values.fixedChargeMinorUnits, values.totalAmountMinorUnits);
    };
}

UtilityConfigSubmit utilityConfigUpdateHandler(UtilityConfigRepository& configs, QString configId) {
    UtilityConfigRepository* repository = &configs;
    return [repository, configId](UtilityConfigSubmission values) {
        return repository->updateConfig(configId, values.billingMode, values.meterNumber,
                                        values.defaultRateMinorUnits, values.defaultFixedChargeMinorUnits,
                                        values.autoBillStartDate);
    };
}

UtilityConfigSubmit utilityConfigCreateHandler(UtilityConfigRepository& configs, QString workspaceId,
                                               QString unitId, UtilityType utilityType) {
    UtilityConfigRepository* repository = &configs;
    return [repository, workspaceId, unitId, utilityType](UtilityConfigSubmission values) {
        return repository->createConfig(workspaceId, unitId, utilityType, values.billingMode,
                                        values.meterNumber, values.defaultRateMinorUnits,
                                        values.defaultFixedChargeMinorUnits, values.autoBillStartDate);
    };
}
