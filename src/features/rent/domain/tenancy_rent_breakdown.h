#pragma once

#include "production/entities/enumerations.h"
#include "production/entities/tenant.h"

#include <QDate>
#include <QtGlobal>

#include <optional>

// One tenant's rent position at a moment, from the rent charges of the active tenancy.
// Amounts are paise; the balance and the pending and overdue sums are not clamped at 0.
struct TenancyRentBreakdown {
    Tenant tenant;
    std::optional<RentChargeStatus> worstStatus; // none when the tenancy has no charges
    std::optional<QDate> worstStatusDueDate;     // due date of the charge that set the worst status
    qint64 balanceMinorUnits = 0;
    qint64 dueThisMonthMinorUnits = 0;
    qint64 collectedThisMonthMinorUnits = 0;
    qint64 outstandingThisMonthMinorUnits = 0;
    qint64 pendingOutstandingMinorUnits = 0;
    qint64 overdueOutstandingMinorUnits = 0;
};
// Qt values and optionals of them: a long list of these grows by moving its memory.
Q_DECLARE_TYPEINFO(TenancyRentBreakdown, Q_RELOCATABLE_TYPE);
