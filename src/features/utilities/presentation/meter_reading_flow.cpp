#include "features/utilities/presentation/meter_reading_flow.h"

#include "features/utilities/presentation/quick_meter_reading_screen.h"
#include "features/utilities/presentation/utility_charge_form_dialog.h"
#include "features/utilities/presentation/utility_config_form_dialog.h"
#include "platform/clock/clock.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "production/meter_reading_status.h"
#include "production/utility_billing_rules.h"

namespace {

// The "Set up" of the set-up notice; it may run long after the flow has returned, while the page
// that raised the notice is still shown.
ScopedTask<> setUpMeterNumber(Page* context, UtilityConfig config, UtilityConfigSubmit onSubmitConfig)
{
    const UtilityType type = config.utilityType;
    const std::optional<UtilityConfig> saved =
        co_await UtilityConfigFormDialog::show(context, type, std::move(config), std::move(onSubmitConfig));
    if (saved)
        context->showSnackBar(QStringLiteral("Meter number saved."));
}

} // namespace

ScopedTask<MeterReadingFlowResult> startMeterReadingFlow(Page* context, RentalUnit unit, UtilityConfig config,
                                                         std::optional<UtilityCharge> latestCharge, bool isVacant,
                                                         UtilityChargeSubmit onSubmitCharge,
                                                         UtilityConfigSubmit onSubmitConfig)
{
    const QDate today = Clock::today();
    const UtilityCharge* latest = latestCharge ? &*latestCharge : nullptr;
    const UtilityType type = config.utilityType;
    switch (determineMeterReadingStatus(config, latest, today, isVacant)) {
    case MeterReadingStatus::ready: {
        Navigator* navigator = Navigator::of(context);
        if (!navigator)
            co_return {};
        const std::optional<UtilityCharge> saved =
            co_await navigator->push<UtilityCharge>(std::make_unique<QuickMeterReadingScreen>(
                std::move(unit), type, std::move(config), *latestCharge, std::move(onSubmitCharge)));
        co_return MeterReadingFlowResult{saved};
    }
    case MeterReadingStatus::complete:
        context->showSnackBar(QStringLiteral("This period is already billed."));
        co_return {};
    case MeterReadingStatus::setupRequired:
        // Lasting, and not awaited: the flow returns at once. The action runs only while the page
        // is shown.
        context->showSnackBar(QStringLiteral("Set the meter number once to enable Quick Meter Reading."),
                              QStringLiteral("Set up"),
                              [context, config, onSubmitConfig] { setUpMeterNumber(context, config, onSubmitConfig); });
        co_return {};
    case MeterReadingStatus::advancedRequired: {
        if (!isNextUtilityBillingPeriodCurrent(latest, today))
            context->showSnackBar(
                QStringLiteral("An earlier billing period is missing. Use the advanced form to record it first."));
        const std::optional<UtilityCharge> saved = co_await UtilityChargeFormDialog::show(
            context, type, std::move(config), std::move(latestCharge), std::move(onSubmitCharge));
        co_return MeterReadingFlowResult{saved};
    }
    case MeterReadingStatus::vacant:
        break;
    }
    co_return {};
}
