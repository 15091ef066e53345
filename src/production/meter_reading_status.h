#pragma once

#include "production/entities/utility.h"

#include <QDate>

// A unit's meter-reading state for the current period.
enum class MeterReadingStatus {
    ready,            // a quick reading can continue from the latest bill
    complete,         // nothing to read: not metered, or the current period is billed
    setupRequired,    // metered but without a meter number
    advancedRequired, // the full bill form is needed
    vacant,
};

// Whether a quick reading may continue from the latest bill: a metered configuration with a
// meter number, a latest bill with a current reading and a meter-number snapshot, and the
// same meter number on both.
bool canQuickChainMeterReading(const UtilityConfig& config, const UtilityCharge* latestBill);

// The first that applies: vacant; not metered (complete); no meter number (set-up
// required); today inside the latest bill's period (complete); the next period current and
// a quick reading possible (ready); otherwise the full form (advanced required).
MeterReadingStatus determineMeterReadingStatus(const UtilityConfig& config, const UtilityCharge* latestBill,
                                               const QDate& today, bool isVacant = false);
