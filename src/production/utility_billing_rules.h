#pragma once

#include "production/entities/utility.h"

#include <QDate>
#include <QtGlobal>

#include <optional>

// The total of a metered bill in paise: rate (paise per unit) times the consumption
// (thousandths of a unit), rounded to whole paise with halves away from zero, plus the fixed
// charge when there is one. A current reading below the previous one gives a negative
// amount. None when the total does not fit in 64-bit paise.
std::optional<qint64> calculateMeteredTotalMinorUnits(qint64 currentReadingMilliUnits, qint64 previousReadingMilliUnits,
                                                      qint64 rateMinorUnits,
                                                      std::optional<qint64> fixedChargeMinorUnits);

// Billing periods are calendar months of local dates: a period runs from its start to the
// last day of the start's month, both days included.
QDate utilityBillingPeriodEnd(const QDate& periodStart);

// The day after the latest bill's period end; without a bill, the first day of today's month.
QDate nextUtilityBillingPeriodStart(const UtilityCharge* latestBill, const QDate& today);

// False when a whole period after the latest bill has already ended unbilled; true
// without a bill.
bool isNextUtilityBillingPeriodCurrent(const UtilityCharge* latestBill, const QDate& today);

// Whether today lies within the latest bill's period (both ends inside); false without one.
bool isCurrentPeriodAlreadyBilled(const UtilityCharge* latestBill, const QDate& today);
