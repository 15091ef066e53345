#pragma once

#include "features/rent/presentation/move_out_deposit_allocation.h"
#include "production/entities/settlement.h"

#include <QStringList>

// The totals a settlement booked and the figures its move-out page previewed, written the same way
// ("name=paise"), so that one comparison says whether what was booked is what was shown.
inline QStringList bookedTotals(const TenancySettlement& settlement)
{
    return {QStringLiteral("rent=%1").arg(settlement.finalRentMinorUnits),
            QStringLiteral("utilities=%1").arg(settlement.finalUtilityMinorUnits),
            QStringLiteral("late fees=%1").arg(settlement.finalLateFeeMinorUnits),
            QStringLiteral("other charges=%1").arg(settlement.finalOtherMinorUnits),
            QStringLiteral("unallocated applied=%1").arg(settlement.unallocatedAppliedMinorUnits),
            QStringLiteral("deposit applied=%1").arg(settlement.depositAppliedMinorUnits),
            QStringLiteral("deposit refunded=%1").arg(settlement.depositRefundedMinorUnits),
            QStringLiteral("credit issued=%1").arg(settlement.tenantCreditIssuedMinorUnits),
            QStringLiteral("net=%1").arg(settlement.netPositionMinorUnits)};
}

inline QStringList previewedTotals(const MoveOutFigures& figures)
{
    return {QStringLiteral("rent=%1").arg(figures.finalRent),
            QStringLiteral("utilities=%1").arg(figures.utilities),
            QStringLiteral("late fees=%1").arg(figures.lateFees),
            QStringLiteral("other charges=%1").arg(figures.otherCharges),
            QStringLiteral("unallocated applied=%1").arg(figures.unallocatedApplied),
            QStringLiteral("deposit applied=%1").arg(figures.allocated),
            QStringLiteral("deposit refunded=%1").arg(figures.refund),
            QStringLiteral("credit issued=%1").arg(figures.credit),
            QStringLiteral("net=%1").arg(figures.net)};
}
