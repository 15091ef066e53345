#pragma once

#include "production/entities/payment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

// What has been allocated to charges, read-only and in no particular order: rent by the rent
// charge's own id, every other kind by its ledger charge id. Failures are PaymentAllocationFailure.
class PaymentAllocationRepository {
public:
    virtual ~PaymentAllocationRepository() = default;

    virtual QCoro::Task<QList<PaymentAllocation>> getAllocationsForRentCharge(QString rentChargeId) = 0;
    // An empty list gives an empty list without asking the back end.
    virtual QCoro::Task<QList<PaymentAllocation>> getAllocationsForRentCharges(QStringList rentChargeIds) = 0;
    virtual QCoro::Task<QList<PaymentAllocation>> getAllocationsForPayment(QString paymentId) = 0;
    // The allocations of these payments; an empty list gives an empty list without asking the back end.
    virtual QCoro::Task<QList<PaymentAllocation>> getAllocationsForPayments(QStringList paymentIds) = 0;
    // Ledger charge ids; an empty list gives an empty list without asking the back end.
    virtual QCoro::Task<QList<PaymentAllocation>> getAllocationsForCharges(QStringList chargeIds) = 0;
};
