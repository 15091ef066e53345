#pragma once

#include "production/entities/late_fee.h"
#include "production/entities/other_charge.h"
#include "production/entities/payment.h"
#include "production/entities/rent_charge.h"
#include "production/entities/tenant.h"
#include "production/entities/utility.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// What a tenancy owes at a moment, by kind of charge, in paise.
struct TenancyDueStatement {
    QString tenantName;
    std::optional<QString> propertyName;
    std::optional<QString> unitLabel;
    QDateTime asOf;
    qint64 rentDueMinorUnits = 0;
    qint64 utilitiesDueMinorUnits = 0;
    qint64 lateFeesDueMinorUnits = 0; // fees without an adjustment
    qint64 otherChargesDueMinorUnits = 0;
    qint64 overdueRentMinorUnits = 0; // the part of the rent due on overdue charges

    qint64 totalDueMinorUnits() const
    {
        return rentDueMinorUnits + utilitiesDueMinorUnits + lateFeesDueMinorUnits + otherChargesDueMinorUnits;
    }
    bool hasAnyDue() const { return totalDueMinorUnits() > 0; }
    bool hasOverdueRent() const { return overdueRentMinorUnits > 0; }
};

// The statement of the tenant's active tenancy at `asOf`, from its charges and every
// allocation against them (rent and ledger allocations together, any order). Each charge
// counts what remains of it when that is at least one paisa; utility bills without a
// ledger charge id and late fees with any adjustment count nothing.
TenancyDueStatement computeTenancyDue(const QList<PaymentAllocation>& allocations, const QDateTime& asOf,
                                      const QList<LateFeeCharge>& lateFees, const QList<OtherCharge>& otherCharges,
                                      const QList<RentCharge>& rentCharges, const QList<UtilityCharge>& utilityCharges,
                                      const Tenant& tenant);
