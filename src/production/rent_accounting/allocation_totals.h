#pragma once

#include "production/entities/payment.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

// The allocation amounts of a list of allocations summed per rent charge id and, apart,
// per ledger charge id, in one pass. An allocation without a key is left out of that sum.
class AllocationTotals {
public:
    // Only the sums per rent charge id are wanted.
    enum class Keys { rentAndLedger, rentOnly };

    explicit AllocationTotals(const QList<PaymentAllocation>& allocations, Keys keys = Keys::rentAndLedger);

    // What has been allocated to the rent charge (0 when nothing).
    qint64 forRentCharge(const QString& rentChargeId) const { return m_byRentCharge.value(rentChargeId, 0); }
    // What has been allocated to the ledger charge (0 when nothing).
    qint64 forLedgerCharge(const QString& chargeId) const { return m_byLedgerCharge.value(chargeId, 0); }

private:
    QHash<QString, qint64> m_byRentCharge;
    QHash<QString, qint64> m_byLedgerCharge;
};

// What is still owed on a charge of `amount` with `allocated` paid against it: the remainder
// when it is at least one paisa, otherwise 0 (paid in full or over-allocated).
constexpr qint64 openAmountMinorUnits(qint64 amount, qint64 allocated)
{
    return amount - allocated >= 1 ? amount - allocated : 0;
}
