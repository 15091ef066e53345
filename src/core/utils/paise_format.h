#pragma once

#include <QString>
#include <QtGlobal>

// Paise as a whole-rupee page figure: formatInr of the paise divided by 100.
QString formatInrOfPaise(qint64 amountMinorUnits);

// The same, a negative amount as "-" followed by the figure of its absolute value.
QString formatSignedInrOfPaise(qint64 amountMinorUnits);
