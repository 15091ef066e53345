#pragma once

#include <QtGlobal>

// What ending a tenancy on a date without its move-out settlement would leave unsettled, in paise,
// as the back end works it out: the security deposit still held, money of its payments that paid
// no charge, and rent paid for days after the end date. Money the tenant still owes is not among
// them: it is collected after the end.
struct MoneyToSettle {
    qint64 depositBalanceMinorUnits = 0;
    qint64 unallocatedMinorUnits = 0;
    qint64 rentPaidBeyondEndMinorUnits = 0;

    // Whether the tenancy is to be ended by its move-out settlement, which books all three.
    bool needsSettlement() const
    {
        return depositBalanceMinorUnits > 0 || unallocatedMinorUnits > 0 || rentPaidBeyondEndMinorUnits > 0;
    }
};
