#pragma once

#include "production/entities/payment.h"
#include "production/repositories/rows_read.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

// What has been allocated to charges, read-only and in no particular order: rent by the rent
// charge's own id, every other kind by its ledger charge id. A read of many ids also names the
// workspace the ids belong to, so that it never reaches past it however the list is sent.
// Failures are PaymentAllocationFailure.
class PaymentAllocationRepository {
public:
    virtual ~PaymentAllocationRepository() = default;

    virtual QCoro::Task<QList<PaymentAllocation>> getAllocationsForRentCharge(QString rentChargeId) = 0;
    // An empty list gives an empty list without asking the back end.
    virtual QCoro::Task<QList<PaymentAllocation>> getAllocationsForRentCharges(QString workspaceId,
                                                                               QStringList rentChargeIds) = 0;
    virtual QCoro::Task<QList<PaymentAllocation>> getAllocationsForPayment(QString paymentId) = 0;
    // The allocations of these payments; an empty list gives an empty list without asking the back end.
    virtual QCoro::Task<QList<PaymentAllocation>> getAllocationsForPayments(QString workspaceId, QStringList paymentIds,
                                                                            RowsRead rowsRead = {}) = 0;
    // Ledger charge ids; an empty list gives an empty list without asking the back end.
    virtual QCoro::Task<QList<PaymentAllocation>> getAllocationsForCharges(QString workspaceId,
                                                                           QStringList chargeIds) = 0;
    // Every allocation of the workspace, to charges of every kind: for sums over all of its charges,
    // read side by side with the charges instead of after them.
    virtual QCoro::Task<QList<PaymentAllocation>> getAllocationsForWorkspace(QString workspaceId) = 0;
};
