#pragma once

#include "features/utilities/presentation/utility_charge_submission.h"
#include "features/utilities/presentation/utility_config_submission.h"

#include <QString>

#include <memory>
#include <optional>

class UtilityChargeRepository;
class UtilityConfigRepository;

// The submit callbacks that the pages opening the utility dialogs and the quick meter reading page
// hand to them. Each holds a share of the repository, so a call still running when its dialog and
// page have closed finds the repository there.

// Stores a bill of the unit for its active tenancy (none for a vacant unit) with the
// configuration's utility type and billing mode.
UtilityChargeSubmit utilityChargeSubmitHandler(std::shared_ptr<UtilityChargeRepository> charges, QString workspaceId,
                                               QString unitId, std::optional<QString> tenancyId,
                                               UtilityType utilityType, UtilityBillingMode billingMode);

// Replaces the settings of an existing configuration.
UtilityConfigSubmit utilityConfigUpdateHandler(std::shared_ptr<UtilityConfigRepository> configs, QString configId);

// Sets up the unit's configuration for the type.
UtilityConfigSubmit utilityConfigCreateHandler(std::shared_ptr<UtilityConfigRepository> configs, QString workspaceId,
                                               QString unitId, UtilityType utilityType);
