#pragma once

#include "production/entities/enumerations.h"

#include <QString>

// "Electricity" or "Water", as titles and buttons name a utility.
inline QString utilityTypeLabel(UtilityType type)
{
    return type == UtilityType::water ? QStringLiteral("Water") : QStringLiteral("Electricity");
}
