#pragma once

#include "features/utilities/presentation/utility_charge_submission.h"
#include "features/utilities/presentation/utility_config_submission.h"

#include <QString>

#include <optional>

class UtilityChargeRepository;
class UtilityConfigRepository;

// The submit callbacks that the pages opening the utility dialogs and the quick meter reading page
// hand to them. Each keeps a reference to the repository, which must outlive the callback's calls
// (the opening page keeps its repositories for its whole life).

// Stores a bill of the unit for its active tenancy (none for a vacant unit) with the
// configuration's utility type and billing mode.
UtilityChargeSubmit utilityChargeSubmitHandler(UtilityChargeRepository& charges, QString workspaceId,
                                               QString unitId, std::optional<QString> tenancyId,
                                               UtilityType utilityType, UtilityBillingMode billingMode);

// Replaces the settings of an existing configuration.
UtilityConfigSubmit utilityConfigUpdateHandler(UtilityConfigRepository& configs, QString configId);

// Sets up the unit's configuration for the type.
UtilityConfigSubmit utilityConfigCreateHandler(UtilityConfigRepository& configs, QString workspaceId,
                                               QString unitId, UtilityType utilityType);
