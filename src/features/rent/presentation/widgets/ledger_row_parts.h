#pragma once

#include "core/widgets/app_status_badge.h"
#include "production/entities/enumerations.h"

#include <QString>

class ElidedLabel;
class QLabel;

// Pieces shared by the rows of the rent pages.

// The badge style of a rent charge's status: pending, partial, paid or overdue.
AppStatus appStatusForRentCharge(RentChargeStatus status);

// A row's main text: emphasised, in the ink colour.
QLabel* ledgerPrimaryText(const QString& text, const QString& objectName);
// A row's second line: smaller, muted, on one line cut with an ellipsis.
ElidedLabel* ledgerSecondaryText(const QString& text, const QString& objectName);
