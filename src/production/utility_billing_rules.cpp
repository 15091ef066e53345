#include "production/utility_billing_rules.h"

#include <limits>

std::optional<qint64> calculateMeteredTotalMinorUnits(qint64 currentReadingMilliUnits, qint64 previousReadingMilliUnits,
                                                      qint64 rateMinorUnits,
                                                      std::optional<qint64> fixedChargeMinorUnits)
{
    // |rate| <= 2^63 and |consumption| < 2^64, so the product (thousandths of a paisa) fits
    // in 128 bits.
    using Wide = __int128;
    const Wide consumption = Wide(currentReadingMilliUnits) - Wide(previousReadingMilliUnits);
    const Wide x = Wide(rateMinorUnits) * consumption;
    const Wide magnitude = x < 0 ? -x : x;
    const Wide rounded = (magnitude + 500) / 1000;
    Wide total = x < 0 ? -rounded : rounded;
    if (fixedChargeMinorUnits)
        total += *fixedChargeMinorUnits;
    if (total < Wide(std::numeric_limits<qint64>::min()) || total > Wide(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return static_cast<qint64>(total);
}

QDate utilityBillingPeriodEnd(const QDate& periodStart)
{
    return QDate(periodStart.year(), periodStart.month(), 1).addMonths(1).addDays(-1);
}

QDate nextUtilityBillingPeriodStart(const UtilityCharge* latestBill, const QDate& today)
{
    if (latestBill)
        return latestBill->periodEnd.addDays(1);
    return QDate(today.year(), today.month(), 1);
}

bool isNextUtilityBillingPeriodCurrent(const UtilityCharge* latestBill, const QDate& today)
{
    if (!latestBill)
        return true;
    const QDate nextEnd = utilityBillingPeriodEnd(nextUtilityBillingPeriodStart(latestBill, today));
    return !(nextEnd < today);
}

bool isCurrentPeriodAlreadyBilled(const UtilityCharge* latestBill, const QDate& today)
{
    if (!latestBill || latestBill->periodStart > today)
        return false;
    return !(latestBill->periodEnd < today);
}
