#pragma once

#include "production/repositories/payment_allocation_repository.h"

class BackendError;
class SupabaseClient;

// PaymentAllocationRepository over the back end: reads of the table payment_allocations.
class SupabasePaymentAllocationRepository : public PaymentAllocationRepository {
public:
    explicit SupabasePaymentAllocationRepository(SupabaseClient& client);

    QCoro::Task<QList<PaymentAllocation>> getAllocationsForRentCharge(QString rentChargeId) override;
    QCoro::Task<QList<PaymentAllocation>> getAllocationsForRentCharges(QString workspaceId,
                                                                       QStringList rentChargeIds) override;
    QCoro::Task<QList<PaymentAllocation>> getAllocationsForPayment(QString paymentId) override;
    QCoro::Task<QList<PaymentAllocation>> getAllocationsForPayments(QString workspaceId, QStringList paymentIds,
                                                                    RowsRead rowsRead = {}) override;
    QCoro::Task<QList<PaymentAllocation>> getAllocationsForCharges(QString workspaceId, QStringList chargeIds) override;
    QCoro::Task<QList<PaymentAllocation>> getAllocationsForWorkspace(QString workspaceId) override;

    // The sentence of a PaymentAllocationFailure for a back-end error.
    static QString messageFor(const BackendError& error);

private:
    QCoro::Task<QList<PaymentAllocation>> readEqual(QString column, QString value);
    // The workspace's allocations whose `column` is one of `values`.
    QCoro::Task<QList<PaymentAllocation>> readIn(QString workspaceId, QString column, QStringList values,
                                                 RowsRead rowsRead = {});

    SupabaseClient& m_client;
};
