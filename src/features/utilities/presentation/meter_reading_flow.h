#pragma once

#include "features/utilities/presentation/utility_charge_submission.h"
#include "features/utilities/presentation/utility_config_submission.h"
#include "platform/ui/scoped_task.h"
#include "production/entities/rental_unit.h"
#include "production/entities/utility.h"

#include <optional>

class Page;

// What a meter-reading flow saved: the bill, or nothing.
struct MeterReadingFlowResult {
    std::optional<UtilityCharge> charge;
};

// The one way into a unit's metered electricity reading, from the units page and the meter-reading
// queue. From the unit's reading status it opens the quick meter reading page, or the full bill
// form (after a notice when an earlier period is missing), or tells the user in a notice that the
// period is billed or that the meter number must be set first (its "Set up" opens the
// configuration dialog); a vacant unit gets nothing. Notices and pages are shown over `context`.
// The callbacks store what the page or the dialogs submit; the flow itself calls no repository. The
// flow is work of `context`: it ends when that page closes.
ScopedTask<MeterReadingFlowResult> startMeterReadingFlow(Page* context, RentalUnit unit, UtilityConfig config,
                                                         std::optional<UtilityCharge> latestCharge, bool isVacant,
                                                         UtilityChargeSubmit onSubmitCharge,
                                                         UtilityConfigSubmit onSubmitConfig);
