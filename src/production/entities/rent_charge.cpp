#include "production/entities/rent_charge.h"

RentChargeStatus RentCharge::effectiveStatusAt(const QDateTime& now) const
{
    if (status != RentChargeStatus::pending)
        return status;
    const QDate today = now.toLocalTime().date();
    return dueDate < today ? RentChargeStatus::overdue : RentChargeStatus::pending;
}
