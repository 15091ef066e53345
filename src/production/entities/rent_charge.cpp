#include "production/entities/rent_charge.h"

RentChargeStatus RentCharge::effectiveStatusAt(const QDateTime& now) const
{
    return effectiveStatusOn(now.toLocalTime().date());
}

RentChargeStatus RentCharge::effectiveStatusOn(const QDate& today) const
{
    if (status != RentChargeStatus::pending)
        return status;
    return dueDate < today ? RentChargeStatus::overdue : RentChargeStatus::pending;
}
