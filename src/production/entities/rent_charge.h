#pragma once

#include "production/entities/enumerations.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

// A monthly rent charge of a tenancy.
struct RentCharge {
    QString id;
    QString tenancyId;
    std::optional<QString> chargeId; // row in the ledger of charges
    QDate dueDate;
    qint64 amountMinorUnits = 0;
    RentChargeStatus status = RentChargeStatus::pending; // as stored
    QDateTime createdAt;
    // The last day of a tenancy's first part-period, for the charge of that period (due on the start
    // date); none for the charge of a monthly cycle.
    std::optional<QDate> firstPartPeriodEnd;
    // What the end of the tenancy took off the charge: cancelled by the proration credit, or paid
    // for days after the end and given back as the tenant's credit (0 before an end). The rest is
    // what the tenancy owed for it.
    qint64 cancelledAtEndMinorUnits = 0;

    // A stored status other than pending stands; pending becomes overdue once the due day
    // is before the local calendar day of `now` (a charge due today is still pending).
    RentChargeStatus effectiveStatusAt(const QDateTime& now) const;
    // The same for a caller that already holds today's local calendar day.
    RentChargeStatus effectiveStatusOn(const QDate& today) const;
};
// Qt values and optionals of them: a long list of these grows by moving its memory.
Q_DECLARE_TYPEINFO(RentCharge, Q_RELOCATABLE_TYPE);
