#include "production/meter_reading_status.h"

#include "production/utility_billing_rules.h"

bool canQuickChainMeterReading(const UtilityConfig& config, const UtilityCharge* latestBill)
{
    return config.billingMode == UtilityBillingMode::metered && latestBill && latestBill->currentReadingMilliUnits &&
           config.meterNumber && latestBill->meterNumberSnapshot &&
           *config.meterNumber == *latestBill->meterNumberSnapshot;
}

MeterReadingStatus determineMeterReadingStatus(const UtilityConfig& config, const UtilityCharge* latestBill,
                                               const QDate& today, bool isVacant)
{
    if (isVacant)
        return MeterReadingStatus::vacant;
    if (config.billingMode != UtilityBillingMode::metered)
        return MeterReadingStatus::complete;
    if (!config.meterNumber)
        return MeterReadingStatus::setupRequired;
    if (isCurrentPeriodAlreadyBilled(latestBill, today))
        return MeterReadingStatus::complete;
    if (isNextUtilityBillingPeriodCurrent(latestBill, today) && canQuickChainMeterReading(config, latestBill))
        return MeterReadingStatus::ready;
    return MeterReadingStatus::advancedRequired;
}
