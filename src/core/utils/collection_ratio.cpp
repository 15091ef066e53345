#include "core/utils/collection_ratio.h"

#include <cmath>

double collectionRatio(qint64 collected, qint64 expected)
{
    if (expected == 0) {
        return 0;
    }
    return static_cast<double>(collected) / static_cast<double>(expected);
}

qint64 collectionPercent(qint64 collected, qint64 expected)
{
    return static_cast<qint64>(std::round(collectionRatio(collected, expected) * 100.0));
}
