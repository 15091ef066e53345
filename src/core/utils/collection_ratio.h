#pragma once

#include <QtGlobal>

// How much of what was expected has been collected: collected ÷ expected, 0 when nothing was
// expected. Not capped: more collected than expected gives more than 1.
double collectionRatio(qint64 collected, qint64 expected);

// The ratio as a whole percentage, rounded half away from zero; not capped (150 for 15 of 10).
qint64 collectionPercent(qint64 collected, qint64 expected);
