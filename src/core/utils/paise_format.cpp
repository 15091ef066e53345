/*
 * Turns integer paise into whole-rupee text through a double, which formatInr rounds.
 */
#include "core/utils/paise_format.h"

#include "core/utils/currency_format.h"

QString formatInrOfPaise(qint64 amountMinorUnits)
{
    return formatInr(static_cast<double>(amountMinorUnits) / 100.0);
}

QString formatSignedInrOfPaise(qint64 amountMinorUnits)
{
    // The sign is written here, so -40 paise read "-₹0", not "₹0".
    if (amountMinorUnits < 0)
        return QStringLiteral("-") + formatInrOfPaise(-amountMinorUnits);
    return formatInrOfPaise(amountMinorUnits);
}
